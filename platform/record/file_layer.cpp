// The program's file operations: each one's result is an answer of the
// machine. While a game is recorded the disk's results are kept; while one is
// replayed the recorded results (and the bytes read) are given instead, and
// nothing is read from or written to the disk. A failed operation leaves its
// DOS number for IoResult, or ends the program at IoCheck.
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/disk/dos_files.h"
#include "platform/platform.h"
#include "platform/record/session.h"

namespace {

uint16_t ioResult = 0;
std::string failedOperation;
std::string failedName;
uint16_t operationFailure = 0;  // the failure of the operation under way, for a recording

void Fail(uint16_t number, const char* operation, std::string_view name) {
    FileFailed(number, operation, name);
}

// A replayed operation: the recorded result, failing as the recorded one did.
void Replayed(const Answer& answer, const char* operation, std::string_view name) {
    if (answer.result != IoOk) Fail(answer.result, operation, name);
}

void CreateRecorded(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    uint32_t createsNew = mode == ModeCreateNew ? 1 : 0;
    if (IsReplaying()) {
        file = DosFile{};
        file.recordSize = recordSize == 0 ? 1 : recordSize;
        file.writing = true;
        file.mode = mode;
        file.name = std::string(name);
        Replayed(TakeAnswerTo(AnswerFileCreate, createsNew, &name), "creating", name);
        return;
    }
    NoteFileCreated(name);
    operationFailure = IoOk;
    CreateOnDisk(file, name, recordSize, mode);
    PutAnswer(AnswerFileCreate, createsNew, operationFailure, name);
}

// A read: from the disk (kept while recording), or the recorded bytes, which
// must fit the buffer. `how`: 0 a whole record, 1 up to `count` bytes with
// their count given back, 2 `count` bytes where a short read fails.
size_t ReadRecorded(DosFile& file, void* buffer, uint16_t count, uint32_t how) {
    if (IsReplaying()) {
        Answer answer = TakeAnswerTo(AnswerFileRead, how);
        // More than the program asks for would go past its buffer; a whole
        // read that succeeded with fewer would leave part of it unread.
        if (answer.bytes.size() > count ||
            (how != 1 && answer.result == IoOk && answer.bytes.size() != count))
            StopReplay("a read of " + std::to_string(count) + " bytes where the recording holds " +
                       std::to_string(answer.bytes.size()));
        std::memcpy(buffer, answer.bytes.data(), answer.bytes.size());
        Replayed(answer, "reading", file.name);
        return answer.bytes.size();
    }
    operationFailure = IoOk;
    uint16_t got = 0;
    if (how == 0)
        ReadOnDisk(file, buffer);
    else
        ReadBytesOnDisk(file, buffer, count, how == 1 ? &got : nullptr);
    // A read that fails on a short read keeps what it gave only when it gave it all.
    size_t read = how == 1 ? got : operationFailure == IoOk ? count : 0;
    if (IsRecording())
        PutAnswer(AnswerFileRead, how, operationFailure,
                  std::string_view(static_cast<const char*>(buffer), read));
    return read;
}

}  // namespace

void FileOpen(DosFile& file, std::string_view name, uint16_t recordSize) {
    if (IsReplaying()) {
        file = DosFile{};
        file.recordSize = recordSize == 0 ? 1 : recordSize;
        file.mode = ModeRead;
        file.name = std::string(name);
        Replayed(TakeAnswerTo(AnswerFileOpen, 0, &name), "opening", name);
        return;
    }
    if (IsRecording()) NoteDataRead(name);
    operationFailure = IoOk;
    OpenOnDisk(file, name, recordSize);
    PutAnswer(AnswerFileOpen, 0, operationFailure, name);
}

void FileCreate(DosFile& file, std::string_view name, uint16_t recordSize) {
    CreateRecorded(file, name, recordSize, ModeCreate);
}

void FileCreateNew(DosFile& file, std::string_view name, uint16_t recordSize) {
    CreateRecorded(file, name, recordSize, ModeCreateNew);
}

void FileReadBytes(DosFile& file, void* buffer, uint16_t count, uint16_t* got) {
    size_t read = ReadRecorded(file, buffer, count, got ? 1 : 2);
    if (got) *got = static_cast<uint16_t>(read);
}

void FileRead(DosFile& file, void* record) {
    ReadRecorded(file, record, file.recordSize, 0);
}

void FileWrite(DosFile& file, const void* record) {
    if (IsReplaying()) {
        Replayed(TakeAnswer(AnswerFileWrite), "writing", file.name);
        return;
    }
    operationFailure = IoOk;
    WriteOnDisk(file, record);
    PutAnswer(AnswerFileWrite, 0, operationFailure);
}

void FileSeek(DosFile& file, uint32_t record) {
    if (IsReplaying()) {
        Replayed(TakeAnswerTo(AnswerFileSeek, record), "seeking in", file.name);
        return;
    }
    operationFailure = IoOk;
    SeekOnDisk(file, record);
    PutAnswer(AnswerFileSeek, record, operationFailure);
}

uint32_t FileSize(DosFile& file) {
    if (IsReplaying()) {
        Answer answer = TakeAnswer(AnswerFileSize);
        Replayed(answer, "sizing", file.name);
        return answer.value;
    }
    operationFailure = IoOk;
    uint32_t size = SizeOnDisk(file);
    PutAnswer(AnswerFileSize, size, operationFailure);
    return size;
}

void FileClose(DosFile& file) {
    if (IsReplaying()) {
        Replayed(TakeAnswer(AnswerFileClose), "closing", file.name);
        file.handle = nullptr;
        file.tempName.clear();
        return;
    }
    operationFailure = IoOk;
    CloseOnDisk(file);
    PutAnswer(AnswerFileClose, 0, operationFailure);
}

// A rename and a look at a name are answers of the machine too: a replay
// gives the recorded ones and never renames the player's files.
void FileRename(std::string_view from, std::string_view to) {
    std::string names(from);
    names.push_back('\0');
    names.append(to);
    if (IsReplaying()) {
        const std::string_view asked(names);
        Replayed(TakeAnswerTo(AnswerFileRename, 0, &asked), "renaming", from);
        return;
    }
    operationFailure = IoOk;
    RenameOnDisk(from, to);
    PutAnswer(AnswerFileRename, 0, operationFailure, names);
}

bool FileNameTaken(std::string_view name) {
    if (IsReplaying()) return TakeAnswerTo(AnswerNameTaken, 0, &name).result != 0;
    const bool taken = NameTakenOnDisk(name);
    PutAnswer(AnswerNameTaken, 0, taken ? 1 : 0, name);
    return taken;
}

uint16_t TakeIoResult() {
    uint16_t result = ioResult;
    ioResult = IoOk;
    return result;
}

void IoCheck() {
    if (ioResult == IoOk) return;
    uint16_t number = ioResult;
    std::string line = "zelvanor: error " + std::to_string(number) + " " + failedOperation + " \"" +
                       failedName + "\"";
    ioResult = IoOk;
    PlatformError(line);
    EndProgram(number);
}

void FileFailed(uint16_t number, const char* operation, std::string_view name) {
    ioResult = number;
    operationFailure = number;
    failedOperation = operation;
    failedName = name;
}
