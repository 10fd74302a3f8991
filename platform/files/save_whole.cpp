// What saving a file whole does the same way on every system: the writes into
// the descriptor, and the end that puts the file under its own name.
#include "platform/files/save_whole.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

void SaveWrite(WholeSave& save, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0 && save.writeError == 0) {
        // Windows' write takes an unsigned count.
        const size_t chunk = std::min<size_t>(size, size_t(1) << 30);
        const auto wrote = write(save.descriptor, at, static_cast<unsigned>(chunk));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            save.writeError = wrote < 0 ? errno : ENOSPC;
            break;
        }
        at += wrote;
        size -= size_t(wrote);
    }
}

bool SaveSynced(WholeSave& save, SaveFailure& failure) {
    if (save.synced) return true;
    if (save.writeError == 0) save.writeError = SyncToDisk(save);
    if (save.writeError != 0) {
        failure.stage = SaveWriting;
        failure.error = save.writeError;
        SaveAbandon(save);
        return false;
    }
    save.synced = true;
    return true;
}

bool SaveEnd(WholeSave& save, SaveFailure& failure) {
    const SavePut put = SavePutAs(save, std::string(save.target), failure);
    if (put == SaveNameTaken) SaveAbandon(save);
    return put == SavePlaced;
}

bool SaveWhole(const std::string& name, SaveHow how, const void* bytes, size_t size,
               SaveFailure& failure) {
    WholeSave save;
    if (!SaveBegin(save, name, how, failure)) return false;
    SaveWrite(save, bytes, size);
    return SaveEnd(save, failure);
}
