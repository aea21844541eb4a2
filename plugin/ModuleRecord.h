// A module's description record as data, written into the record the host
// reads. Shared by the modules built here.
#pragma once

#include <cstdint>

#include "hy2/HyPluginInfo.h"
#include "hy2/HyTypes.h"

struct ModuleRecord {
  HyGUID guid;
  const char* description;
  const char* author;
  const char* summary;  // the short name
  std::uint32_t version;
  HyPluginFunction init;  // null: none
  HyPluginFunction exit;  // null: none
};

// Rewrites the whole record, field by field in the record's order, and hands it back.
inline HyPluginInfo* FillRecord(HyPluginInfo& info, const ModuleRecord& record) {
  info.m_GUID = record.guid;
  info.SetExtension("");
  info.m_Description = record.description;
  info.m_Author = record.author;
  info.m_Summary = record.summary;
  info.m_Version = record.version;
  info.m_InitInstanceFct = record.init;
  info.m_Type = HYPLUGIN_BEHAVIOR;
  info.m_ExitInstanceFct = record.exit;
  return &info;
}
