// The program's file operations: each one's result is an answer of the
// machine. While a game is recorded the disk's results are kept; while one is
// replayed the recorded results are given instead, and nothing is written to
// the disk. The game's data (a level, a picture) is read from the viewer's
// own copy even then, and must give what the recorded game read: a recording
// could otherwise carry a level of its own under the shipped one's name and
// checksum. A failed operation leaves its DOS number for IoResult, or ends
// the program at IoCheck.
#include <cstring>
#include <string>

#include "platform/disk/dos_files.h"
#include "platform/host_calls.h"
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

// A read from the disk, its failure (IoOk when none) in operationFailure.
size_t ReadOnDiskInto(DosFile& file, void* buffer, uint16_t count, uint32_t how) {
    operationFailure = IoOk;
    uint16_t got = 0;
    if (how == 0)
        ReadOnDisk(file, buffer);
    else
        ReadBytesOnDisk(file, buffer, count, how == 1 ? &got : nullptr);
    // A read that fails on a short read keeps what it gave only when it gave it all.
    return how == 1 ? got : operationFailure == IoOk ? count : 0;
}

// A replayed file of the game's data is open on the disk too (its handle set).
bool OnViewersDisk(const DosFile& file) {
    return IsReplaying() && file.handle != nullptr;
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
        if (OnViewersDisk(file)) {
            std::string here(count, '\0');
            const size_t read = ReadOnDiskInto(file, here.data(), count, how);
            here.resize(read);
            if (operationFailure != answer.result || here != answer.bytes)
                StopOnOtherData(file.name);
            std::memcpy(buffer, here.data(), read);
            return read;
        }
        std::memcpy(buffer, answer.bytes.data(), answer.bytes.size());
        Replayed(answer, "reading", file.name);
        return answer.bytes.size();
    }
    const size_t read = ReadOnDiskInto(file, buffer, count, how);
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
        const Answer answer = TakeAnswerTo(AnswerFileOpen, 0, &name);
        NoteDataRead(name);
        if (ReadsViewersCopy(name)) {
            operationFailure = IoOk;
            OpenOnDisk(file, name, recordSize);
            // Absent here as it was then: the recorded failure follows.
            if ((operationFailure == IoOk) != (answer.result == IoOk)) StopOnOtherData(name);
            if (operationFailure == IoOk) return;
        }
        Replayed(answer, "opening", name);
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
        const Answer answer = TakeAnswerTo(AnswerFileSeek, record);
        if (OnViewersDisk(file)) {
            operationFailure = IoOk;
            SeekOnDisk(file, record);
            if (operationFailure != answer.result) StopOnOtherData(file.name);
            return;
        }
        Replayed(answer, "seeking in", file.name);
        return;
    }
    operationFailure = IoOk;
    SeekOnDisk(file, record);
    PutAnswer(AnswerFileSeek, record, operationFailure);
}

uint32_t FileSize(DosFile& file) {
    if (IsReplaying()) {
        Answer answer = TakeAnswer(AnswerFileSize);
        if (OnViewersDisk(file)) {
            operationFailure = IoOk;
            const uint32_t size = SizeOnDisk(file);
            if (operationFailure != answer.result || size != answer.value)
                StopOnOtherData(file.name);
            return size;
        }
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
        const Answer answer = TakeAnswer(AnswerFileClose);
        if (OnViewersDisk(file)) {
            operationFailure = IoOk;
            CloseOnDisk(file);
            if (operationFailure != answer.result) StopOnOtherData(file.name);
        }
        Replayed(answer, "closing", file.name);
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
    // Neither name is data a replay may read from the viewer's disk: the
    // replay renames nothing.
    NoteFileCreated(from);
    NoteFileCreated(to);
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
