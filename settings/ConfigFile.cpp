/*
 * Loads and saves the settings file under the folder's lock. Every save is one pass through
 * UpdateConfig: the folder is checked, the lock taken, the file read, the change applied and the
 * result written; SaveConfig is the case whose change replaces the whole record. Loading leaves
 * the record as it was when there is nothing it may read, while saving reports trouble by throwing
 * ProgramError.
 */
#include "ConfigFile.h"

#include "components/Errors.h"
#include "settings/ConfigCodec.h"
#include "settings/ConfigLock.h"
#include "settings/SettingsFolder.h"
#include "settings/SettingsTrust.h"

namespace zonbel {

namespace {

constexpr const char* kConfigName = "ZONBEL.CFG";

void decodeFrom(const SettingsFolder& folder, SettingsRecord& record) {
  FolderFileRead file = folder.read(kConfigName, kConfigFileSize);
  if (!file.read) return;
  DecodeSettingsInto(record, reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                     file.bytes.size());
}

// The folder, made when missing, and ZONBEL.CFG in it, both passed by the trust rule.
SettingsFolder writableFolder(const ExePathParts& exePath) {
  SettingsFolder folder(exePath, true);  // a settings folder of its own comes with the first save
  // Asked before reached(), so that a refusal is reported in its own words and not as a file that
  // cannot be created.
  if (std::string refused = ConfigRefusalIn(folder); !refused.empty()) throw ProgramError(refused);
  if (!folder.reached()) throw ProgramError("Cannot create file " + ConfigFilePath(exePath));
  return folder;
}

void writeTo(const SettingsFolder& folder, const SettingsRecord& record,
             const WriteBytes& writeBytes) {
  const std::string shown = ConfigFilePath(folder.where());
  JudgedPath file = folder.file(kConfigName);
  // Judged again here, because the file may have changed since writableFolder looked at it, for
  // instance during the wait for the lock.
  if (!file.refusal().empty()) throw ProgramError(ConfigRefusalIn(folder));
  if (!file.reached()) throw ProgramError("Cannot create file " + shown);
  const ConfigBytes bytes = EncodeSettings(record);
  RemoveLeftoverTemporaries(folder.descriptor(), kConfigName, bytes.size());
  RewriteFile(file.folder(), file.name(), file.throughLink(), bytes.data(), bytes.size(),
              writeBytes, shown);
}

}  // namespace

void LoadConfig(const SettingsFolder& folder, SettingsRecord& record) {
  if (!folder.reached()) return;
  // Held until the return, so it covers the read. Without a valid lock the file is read all the
  // same.
  Descriptor lock = LockConfig(folder.descriptor(), ConfigLockKind::Read);
  decodeFrom(folder, record);
}

void LoadConfig(const ExePathParts& exePath, SettingsRecord& record) {
  LoadConfig(SettingsFolder(exePath), record);
}

void SaveConfig(const ExePathParts& exePath, const SettingsRecord& record,
                const WriteBytes& writeBytes) {
  UpdateConfig(
      exePath,
      [&record](SettingsRecord& stored) {
        stored = record;
        return true;
      },
      writeBytes);
}

void UpdateConfig(const ExePathParts& exePath, const std::function<bool(SettingsRecord&)>& change,
                  const WriteBytes& writeBytes) {
  // A refused folder skips the trial and goes on to writableFolder, which throws the refusal.
  if (const SettingsFolder existing(exePath); !existing.reached() && existing.refusal().empty()) {
    // No folder yet: it is made only for a change that is to be written.
    SettingsRecord trial = DefaultSettings();
    // `change` may run a second time below on another record, so it must not count on being called
    // once.
    if (!change(trial)) return;
  }
  const SettingsFolder folder = writableFolder(exePath);
  Descriptor lock = LockConfig(folder.descriptor(), ConfigLockKind::Write);
  // The built-in values lie underneath, so a missing or short file still gives a complete record.
  SettingsRecord record = DefaultSettings();
  decodeFrom(folder, record);
  if (change(record)) writeTo(folder, record, writeBytes);
}

}  // namespace zonbel
