/*
 * Drives the command-line program through QProcess and blocks until it ends or two minutes pass.
 * Arguments go through QString as UTF-8, so this helper suits only names that are valid UTF-8.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built quorvane-cli with the arguments, standard input text,
// environment and working folder, and collects what it printed and its exit
// status.
struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline CliResult RunCli(const std::vector<std::string>& args, const std::string& input = {},
                        const std::vector<std::pair<QString, QString>>& env = {},
                        const std::string& workingDir = {}) {
  QProcess process;
  if (!workingDir.empty()) process.setWorkingDirectory(QString::fromStdString(workingDir));
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Added on top of the inherited environment, replacing a variable of the same name.
  for (const auto& [name, value] : env) environment.insert(name, value);
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QV_CLI_PATH), list);
  process.waitForStarted();
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Signals end of input after the given text, so a program that asks for more reads an end
  // instead of waiting.
  process.closeWriteChannel();
  process.waitForFinished(120000);
  CliResult r;
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = process.readAllStandardOutput().toStdString();
  r.err = process.readAllStandardError().toStdString();
  return r;
}
