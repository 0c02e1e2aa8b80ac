#include "app/SettingsCommand.h"

#include <sys/stat.h>

#include <QList>
#include <exception>

#include "app/NoSettings.h"
#include "components/CodePage1252.h"
#include "components/TextHelpers.h"
#include "settings/ConfigFile.h"
#include "settings/FillFields.h"

namespace zonbel {

namespace {

enum class Kind { Digits, Port, Text };

struct SettingField {
  const char* name;
  Kind kind;
  int places;  // the mask's digit places; for a text, none
  std::int32_t SettingsRecord::*number;
  std::array<char, 42> SettingsRecord::*pagerNumber;
  std::array<char, 15> SettingsRecord::*message;
};

const std::vector<SettingField>& Fields() {
  static const std::vector<SettingField> fields = {
      {"rings", Kind::Digits, kRingsPlaces, &SettingsRecord::CfgRings, nullptr, nullptr},
      {"minutes", Kind::Digits, kMinutesPlaces, &SettingsRecord::CfgMinutes, nullptr, nullptr},
      {"port", Kind::Port, kComPortPlaces, &SettingsRecord::CfgComPort, nullptr, nullptr},
      {"number", Kind::Text, 0, nullptr, &SettingsRecord::CfgNumber, nullptr},
      {"seconds", Kind::Digits, kSecondsPlaces, &SettingsRecord::CfgSeconds, nullptr, nullptr},
      {"message", Kind::Text, 0, nullptr, nullptr, &SettingsRecord::CfgSend},
  };
  return fields;
}

std::string Quoted(const QString& value) { return "'" + value.toLocal8Bit().toStdString() + "'"; }

std::string Places(int places) {
  return places == 1 ? "1 digit place" : std::to_string(places) + " digit places";
}

// What the mask field would show once the digits were typed into it: the digits from the
// left, "_" in the places left over. None when a key would be refused.
std::optional<std::string> MaskText(const QString& value, int places, std::string& why) {
  for (QChar c : value)
    if (c < QChar('0') || c > QChar('9')) {
      why = "the field takes digits only";
      return std::nullopt;
    }
  if (value.size() > places) {
    why = "the field has " + Places(places);
    return std::nullopt;
  }
  std::string text = value.toStdString();
  text.resize(static_cast<std::size_t>(places), '_');
  return text;
}

// The text as the field holds it: one byte of code page 1252 per character. None when a
// character could not be typed (not in the code page, or a control character).
std::optional<std::string> FieldBytes(const QString& value, std::string& why) {
  std::string bytes;
  for (char32_t c : value.toUcs4()) {
    std::optional<unsigned char> byte = ByteOf1252(c);
    if (!byte) {
      why = "'" + QString::fromUcs4(&c, 1).toLocal8Bit().toStdString() +
            "' is not a character of code page 1252";
      return std::nullopt;
    }
    if (*byte < 0x20 || *byte == 0x7f) {
      why = "a control character cannot be typed into the field";
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

std::optional<std::string> Apply(const SettingField& field, const QString& value,
                                 SettingsRecord& record) {
  std::string why;
  if (field.kind == Kind::Text) {
    std::optional<std::string> bytes = FieldBytes(value, why);
    if (!bytes) return why;
    // The record holds 41 or 14 characters; a longer text is cut as the OK command cuts it.
    if (field.pagerNumber) SetText(record.*field.pagerNumber, *bytes);
    if (field.message) SetText(record.*field.message, *bytes);
    return std::nullopt;
  }
  std::optional<std::string> text = MaskText(value, field.places, why);
  if (!text) return why;
  std::int32_t number = NumberFromText(*text);
  // OK opens no port numbered 0 ("The ComNumber property ... has not been set"), so it would
  // never save one.
  if (field.kind == Kind::Port && number == 0) return std::string("there is no port 0");
  record.*field.number = number;
  return std::nullopt;
}

std::string FieldText(const SettingField& field, const SettingsRecord& record) {
  std::string bytes;
  if (field.pagerNumber)
    bytes = TextOf(record.*field.pagerNumber);
  else if (field.message)
    bytes = TextOf(record.*field.message);
  else
    return std::to_string(record.*field.number);
  return Utf8From1252(bytes);
}

std::string NameList() {
  std::string list;
  for (const std::string& name : SettingNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

bool FileThere(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

const std::vector<std::string>& SettingNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const SettingField& field : Fields()) n.emplace_back(field.name);
    return n;
  }();
  return names;
}

std::optional<std::string> ApplySetting(const QString& assignment, SettingsRecord& record) {
  qsizetype equals = assignment.indexOf('=');
  if (equals < 0) return Quoted(assignment) + " has no value: give NAME=VALUE";
  QString name = assignment.left(equals).toLower();
  QString value = assignment.mid(equals + 1);
  for (const SettingField& field : Fields()) {
    if (name != QLatin1String(field.name)) continue;
    std::optional<std::string> why = Apply(field, value, record);
    if (!why) return std::nullopt;
    return std::string(field.name) + ": " + Quoted(value) + " is refused: " + *why;
  }
  return Quoted(assignment.left(equals)) + " is no setting; the settings are " + NameList();
}

std::vector<std::string> SettingsLines(const SettingsRecord& record) {
  std::vector<std::string> lines;
  for (const SettingField& field : Fields())
    lines.push_back(std::string(field.name) + "=" + FieldText(field, record));
  return lines;
}

SettingsCommandResult RunSettingsCommand(const ExePathParts& folder,
                                         const std::vector<QString>& assignments) {
  SettingsCommandResult result;
  SettingsRecord record = DefaultSettings();
  const std::string path = ConfigFilePath(folder);
  LoadConfig(folder, record);
  for (const QString& assignment : assignments) {
    if (std::optional<std::string> why = ApplySetting(assignment, record)) {
      result.exitCode = kRefusedSettingExit;
      result.error = *why;
      return result;
    }
  }
  if (!assignments.empty()) {
    try {
      SaveConfig(folder, record);
    } catch (const std::exception& failure) {
      result.exitCode = 1;
      result.error = failure.what();
      return result;
    }
  } else if (std::optional<std::string> why = SettingsFileProblem(folder)) {
    // Refused or unreadable, the file gave nothing: what is shown is not what it holds.
    result.error =
        (FileThere(path) ? *why : "no " + path + " yet") + ": these are the built-in settings";
  }
  result.out = SettingsLines(record);
  return result;
}

}  // namespace zonbel
