// The files' operations on the disk, under the recording layer of
// record/file_layer.cpp. A failure is reported to FileFailed with its DOS
// number, the operation ("opening", "writing") and the file's name.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

enum FileMode { ModeRead = 1, ModeCreate = 2, ModeCreateNew = 3 };

// Defined by the layer: keeps the failure for IoResult and IoCheck.
void FileFailed(uint16_t number, const char* operation, std::string_view name);

void OpenOnDisk(DosFile& file, std::string_view name, uint16_t recordSize);
// A new file, written aside until its close: ModeCreate replaces a file of
// that name at the close, ModeCreateNew fails when the name is taken.
void CreateOnDisk(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode);
// `got`: a read of up to `count` bytes, their number given back; without it a
// short read fails.
void ReadBytesOnDisk(DosFile& file, void* buffer, uint16_t count, uint16_t* got);
void ReadOnDisk(DosFile& file, void* record);
void WriteOnDisk(DosFile& file, const void* record);
void SeekOnDisk(DosFile& file, uint32_t record);
uint32_t SizeOnDisk(DosFile& file);
// A created file is put in place here (FileSaved is told); a failed write
// leaves the old file as it was.
void CloseOnDisk(DosFile& file);
// Never replaces `to`: a taken name fails with IoFileExists.
void RenameOnDisk(std::string_view from, std::string_view to);
bool NameTakenOnDisk(std::string_view name);
