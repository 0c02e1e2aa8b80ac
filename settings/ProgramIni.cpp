#include "settings/ProgramIni.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "settings/SettingsTrust.h"

namespace zonbel {

namespace {

std::optional<std::string> Value(const QSettings& ini, const char* key) {
  if (!ini.contains(key)) return std::nullopt;
  QVariant value = ini.value(key);
  // QSettings reads "a,b" as a list of two; the setting is the text as written.
  if (value.userType() == QMetaType::QStringList)
    return value.toStringList().join(',').toStdString();
  return value.toString().toStdString();
}

}  // namespace

std::string ProgramIniPath(const ExePathParts& configFolder) {
  return FileInFolder(configFolder, "zonbel.ini");
}

ProgramIniSettings ReadProgramIni(const ExePathParts& configFolder) {
  if (!ProgramIniRefusal(configFolder).empty()) return {};
  QSettings ini(QString::fromStdString(ProgramIniPath(configFolder)), QSettings::IniFormat);
  return {Value(ini, "ModemInit"), Value(ini, "OnEvent")};
}

}  // namespace zonbel
