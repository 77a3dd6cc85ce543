/*
 * Registers fallback faces in QFont's application-wide table; insertSubstitutions appends, so
 * faces already registered for a name stay ahead of these.
 */
#include "font_substitution.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("Noto Serif CJK SC"),
                                                      QStringLiteral("Noto Sans CJK SC")});
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
}
