#pragma once

#include <cstdint>

namespace Zelto {

/// The codes by which the transfer factory makes a transfer object: one per catalog, and two for lists of items.
enum ObjectTransferTypes : uint16_t {
    kObjectTransferType_FieldsOwn = 1,  ///< What the field transfer calls itself; the factory makes it for kFields.
    kObjectTransferType_MenuSets = 9,
    kObjectTransferType_Menus = 10,
    kObjectTransferType_MenuItems = 0x6002,
    kObjectTransferType_ExternalDataSources = 0xFF02,
    kObjectTransferType_BaseDirectories = 0xFF03,
    kObjectTransferType_Themes = 0xFF04,
    kObjectTransferType_Tables = 0xFF05,
    kObjectTransferType_Fields = 0xFF06,
    kObjectTransferType_TableOccurrences = 0xFF07,
    kObjectTransferType_TableOccurrenceNotes = 0xFF08,
    kObjectTransferType_Layouts = 0xFF09,
    kObjectTransferType_Relationships = 0xFF0A,
    kObjectTransferType_ValueLists = 0xFF0B,
    kObjectTransferType_Scripts = 0xFF0C,
    kObjectTransferType_ScriptSteps = 0xFF0D,
    kObjectTransferType_AuthFile = 0xFF0E,
    kObjectTransferType_ExtendedPrivileges = 0xFF0F,
    kObjectTransferType_PrivilegeSets = 0xFF10,
    kObjectTransferType_Accounts = 0xFF11,
    kObjectTransferType_Functions = 0xFF12,
    kObjectTransferType_CalcsForFunctions = 0xFF13,
    kObjectTransferType_Library = 0xFF14,
    kObjectTransferType_ValueListsOptions = 0xFF15,
    kObjectTransferType_PersistentDatas = 0xFF16,
};

/// The codes by which the data factory makes a data transfer object.
enum DataTransferTypes : uint32_t {
    kDataTransferType_Records = 0xFF01,
};

}  // namespace Zelto
