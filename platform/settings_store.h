#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class QSettings;

// The per-user settings store: QSettings with organisation "Dremmit" and the
// executable's base name as application, in the native format (the registry
// on Windows, an INI file under ~/.config/Dremmit/ elsewhere). Values live in
// sections ("Settings2", "ListCtrls"); settings_table.h names them all.
//
// Not thread-safe beyond QSettings itself: only the UI thread uses a store
// (the command-line converter reads one once at start). Write errors are
// ignored, as a missing value simply reads as its default.
class SettingsStore {
 public:
  // The user's store. Needs a QCoreApplication for the executable's name.
  SettingsStore();
  // A store in the given INI file (tests, portable setups).
  explicit SettingsStore(const QString& iniPath);
  // The user's store of another program of ours (the command-line converter
  // reads the window's options this way).
  struct OfApplication {
    QString name;
  };
  explicit SettingsStore(const OfApplication& application);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A value that is missing or not a 32-bit number reads as defaultValue.
  int32_t GetProfileInt(const QString& section, const QString& entry, int32_t defaultValue) const;
  void WriteProfileInt(const QString& section, const QString& entry, int32_t value);

  QString GetProfileString(const QString& section, const QString& entry,
                           const QString& defaultValue = QString()) const;
  void WriteProfileString(const QString& section, const QString& entry, const QString& value);

  // False when the value is missing or not stored as bytes.
  bool GetProfileBinary(const QString& section, const QString& entry, QByteArray* bytes) const;

  // Writes pending changes to permanent storage.
  void Sync();
  // Where the values are kept (file path or registry key).
  QString Location() const;

  // The application name of the user's store: the executable's file name
  // without its extension.
  static QString ApplicationKeyName();

 private:
  std::unique_ptr<QSettings> m_settings;
};
