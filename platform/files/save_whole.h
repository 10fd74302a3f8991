// One way to save a file whole: written aside in the target's directory, made
// durable, then put under its name at once, so that a failed or killed save
// never leaves a broken file under the name. The DOS files, the recording,
// the settings, the game directory, the screenshots and the level tool all
// save through it.
#pragma once

#include <cstddef>
#include <string>

enum SaveHow {
    // The file takes the name, over an old one. It keeps the old file's
    // permission bits and owner; a symbolic link stays one (the file it leads
    // to is replaced). Where the directory takes no new file, the owner
    // cannot be kept or other names share the old file, the old file is
    // rewritten in place at the end instead.
    SaveReplacing,
    // The name must be free, and a file or link that appears there meanwhile
    // is never replaced: an exclusive rename, a hard link, or (where the file
    // system has neither) a create that only a free name allows.
    SaveExclusive,
};

// Where a save failed: making its file (or giving it its name), or writing it.
enum SaveStage { SaveCreating, SaveWriting };

struct SaveFailure {
    SaveStage stage = SaveCreating;
    int error = 0;  // the errno; EEXIST when an exclusive save found its name taken
};

// A save under way. Temporary files are named "<target>.saving-<process>-<n>"
// and locked while they are written; one that nobody holds was left by a save
// that was killed, and the next save of the same target removes it.
struct WholeSave {
    int descriptor = -1;  // where the file is written: the temporary, or memory for a rewrite
    std::string target;   // the name, or the file a chain of links ends at
    std::string temp;     // the temporary beside the target; empty for a rewrite in place
    int inPlace = -1;     // the old file, open for the rewrite in place
    SaveHow how = SaveReplacing;
    int writeError = 0;  // a write failed (its errno): the end puts nothing in place
    bool synced = false;
};

// Starts a save of `name`. A replaced name that is a directory is refused at
// once (EISDIR), as is a directory that takes no file.
bool SaveBegin(WholeSave& save, const std::string& name, SaveHow how, SaveFailure& failure);
// Writes all the bytes at the descriptor's position; a failure is kept for the end.
void SaveWrite(WholeSave& save, const void* bytes, size_t size);
// Puts the file in place; the save is over either way, and nothing of it is
// left beside the name when it failed.
bool SaveEnd(WholeSave& save, SaveFailure& failure);

enum SavePut { SavePlaced, SaveNameTaken, SaveFailed };
// An exclusive save put under `name`, a name of the target's directory: when
// it is taken the save stays open, so another name can be tried.
SavePut SavePutAs(WholeSave& save, const std::string& name, SaveFailure& failure);
// Drops the save: its temporary goes, nothing under the name changes.
void SaveAbandon(WholeSave& save);

// Between the shared half and each system's: the written bytes made durable
// once, before the file takes a name; a failed write or sync ends the save.
bool SaveSynced(WholeSave& save, SaveFailure& failure);
// The system's sync of the temporary: 0, or the errno of its failure.
int SyncToDisk(WholeSave& save);

// A whole file of `size` bytes in one call.
bool SaveWhole(const std::string& name, SaveHow how, const void* bytes, size_t size,
               SaveFailure& failure);
