/*
 * Wraps QSettings in typed reads and writes addressed by section and entry. The constructors
 * differ only in which storage they open; after that, calls join the two names into one key and go
 * to the same QSettings object. Integer and string reads turn an absent value into the caller's
 * default, while the binary read reports it as false.
 */
#include "settings_store.h"

#include <limits>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

// QSettings treats the slash as a group separator, so "Settings2" and "OutDir" become
// "Settings2/OutDir", found under [Settings2] in an INI file.
QString Key(const QString& section, const QString& entry) { return section + '/' + entry; }

}  // namespace

SettingsStore::SettingsStore() : SettingsStore(OfApplication{ApplicationKeyName()}) {}

SettingsStore::SettingsStore(const OfApplication& application)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Dremmit"), application.name)) {}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

// Defined here because unique_ptr needs the complete QSettings type to delete it, and the header
// only declares that class.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::ApplicationKeyName() {
  // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int32_t SettingsStore::GetProfileInt(const QString& section, const QString& entry,
                                     int32_t defaultValue) const {
  const QVariant value = m_settings->value(Key(section, entry));
  // INI files hand numbers back as text; the registry as numbers.
  bool ok = false;
  const qlonglong number = value.typeId() == QMetaType::QString ? value.toString().toLongLong(&ok)
                                                                : value.toLongLong(&ok);
  // Parsing in 64 bits lets an oversized number be noticed: 4294967295 yields the default instead
  // of wrapping to -1. A missing entry is an invalid QVariant, which leaves ok false.
  if (!ok || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    return defaultValue;
  return static_cast<int32_t>(number);
}

void SettingsStore::WriteProfileInt(const QString& section, const QString& entry, int32_t value) {
  m_settings->setValue(Key(section, entry), static_cast<int>(value));
}

QString SettingsStore::GetProfileString(const QString& section, const QString& entry,
                                        const QString& defaultValue) const {
  const QVariant value = m_settings->value(Key(section, entry));
  // Only an absent entry takes the default; a stored empty string is returned as empty.
  if (!value.isValid()) return defaultValue;
  // An INI value edited by hand with an unquoted comma comes back as a list.
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QStringLiteral(", "));
  return value.toString();
}

void SettingsStore::WriteProfileString(const QString& section, const QString& entry,
                                       const QString& value) {
  m_settings->setValue(Key(section, entry), value);
}

bool SettingsStore::GetProfileBinary(const QString& section, const QString& entry,
                                     QByteArray* bytes) const {
  const QVariant value = m_settings->value(Key(section, entry));
  // Text and numbers are refused, not converted, and *bytes keeps its previous content.
  if (value.typeId() != QMetaType::QByteArray) return false;
  *bytes = value.toByteArray();
  return true;
}

// QSettings also saves by itself from the event loop and on destruction; this forces it now and
// picks up changes made by other processes.
void SettingsStore::Sync() { m_settings->sync(); }

QString SettingsStore::Location() const { return m_settings->fileName(); }
