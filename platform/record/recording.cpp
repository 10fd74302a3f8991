// The recorded-game file, byte by byte: writing it, and reading it back with
// every length and count checked against what is left of the buffer.
#include "platform/record/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// EncodeRecording puts these 8 bytes first and the parser compares them before reading a field, so
// changing one makes existing recordings unreadable.
constexpr uint8_t Magic[8] = {'Z', 'E', 'L', 'V', 'R', 'E', 'C', 0x1a};

// The byte of an answer: the kind alone (fields follow), the kind + 0x20 (same
// value as the last answer of that kind, no result, no bytes), or 0x80 + the
// period - 1 of a run (its length follows).
constexpr uint8_t SameValue = 0x20;
constexpr uint8_t RunMark = 0x80;
// A run's byte keeps period - 1 in its low 4 bits, so 16 is the most it can express. The reader's
// recent_ has 16 slots and the writer's match_ 17 to fit it; the three change together.
constexpr int MaxPeriod = 16;

// A range test on the enum's order, from AnswerFileOpen to AnswerNameTaken: a kind inserted
// between them is given a result field in the file. EncodeOne and DecodeOne both ask this and
// HasBytes, so a change to either alters the layout of the body.
bool HasResult(AnswerKind kind) {
    return kind >= AnswerFileOpen && kind <= AnswerNameTaken;
}

bool HasBytes(AnswerKind kind) {
    return kind == AnswerArgument || kind == AnswerFileOpen || kind == AnswerFileCreate ||
           kind == AnswerFileRead || kind == AnswerFileRename || kind == AnswerNameTaken ||
           kind == AnswerHelperStart || kind == AnswerHelperEnded || kind == AnswerStatus;
}

// A run may start once this many answers repeat: shorter repeats cost less as they are.
uint64_t RunStart(int period) {
    // A run takes at least two bytes, its mark and its count, hence the floor of 2 for period 1.
    // Longer periods must repeat once in full: period 5 starts after 5 matching answers.
    return static_cast<uint64_t>(std::max(2, period));
}

// Low 7 bits first, with the high bit set on each byte that has another after it. 300 becomes 0xAC
// 0x02: 300 & 0x7f is 0x2C, marked with 0x80, and 300 >> 7 is 2. Zero still takes one byte.
void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

// Lowest byte first whatever the host's byte order, so the file reads the same everywhere.
// Source::Fixed is its inverse and must be given the same byte count.
void PutFixed(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length goes first instead of a terminator, so a text may itself hold 0 bytes, as the two
// names of a rename do.
void PutText(std::vector<uint8_t>& out, std::string_view text) {
    PutVarint(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Reads from a buffer; the first failure sticks, and after it every read gives 0.
struct Source {
    const uint8_t* next;
    const uint8_t* end;
    bool failed = false;

    size_t Left() const { return static_cast<size_t>(end - next); }
    uint8_t Byte() {
        // Fail returns nothing; the comma makes 0 the value returned.
        if (failed || next == end) return Fail(), 0;
        return *next++;
    }
    // When the buffer ends midway, the bytes already read stay in the value and the missing ones
    // count as 0, so the caller must look at `failed` before using it.
    uint64_t Fixed(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(Byte()) << (8 * i);
        return value;
    }
    // An unsigned LEB128 number of at most `bits` bits.
    uint64_t Varint(int bits) {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = Byte();
            if (failed) return 0;
            uint64_t part = byte & 0x7f;
            // Only the tenth byte, at shift 63, can carry bits that do not fit in 64: there any
            // part above 1 is refused. The test on shift comes first because shifting by 64 would
            // be undefined.
            if (shift > 0 && (part >> (64 - shift)) != 0) break;
            value |= part << shift;
            if (!(byte & 0x80)) {
                // With bits = 16, 65535 passes and 65536 fails, as 65536 >> 16 is 1. This lets
                // callers narrow the result with a cast and lose nothing. For 64 bits the shift
                // would be undefined, so it is skipped.
                if (bits < 64 && (value >> bits) != 0) break;
                return value;
            }
        }
        Fail();
        return 0;
    }
    std::string Text(size_t limit) {
        uint64_t length = Varint(32);
        // The length is held against the caller's limit and the bytes left before a string is
        // built, so a false length costs no memory.
        if (failed || length > limit || length > Left()) return Fail(), std::string();
        std::string text(reinterpret_cast<const char*>(next), static_cast<size_t>(length));
        next += length;
        return text;
    }
    // Moving `next` to the end makes Left() 0 as well, so callers can read a whole group of fields
    // and test `failed` once after them.
    void Fail() {
        failed = true;
        next = end;
    }
};

std::vector<uint8_t> EncodeOne(const Answer& answer, uint32_t lastValue) {
    std::vector<uint8_t> bytes;
    // The short form brings back the value alone, so an answer with a result or bytes must be
    // written in full. lastValue starts at zeros for writer and reader alike, so a first answer of
    // value 0 is short too: AnswerMouseX, kind 4, becomes 0x24.
    if (answer.value == lastValue && answer.result == 0 && answer.bytes.empty()) {
        bytes.push_back(static_cast<uint8_t>(answer.kind | SameValue));
        return bytes;
    }
    bytes.push_back(answer.kind);
    PutVarint(bytes, answer.value);
    if (HasResult(answer.kind)) PutVarint(bytes, answer.result);
    if (HasBytes(answer.kind)) PutText(bytes, answer.bytes);
    return bytes;
}

// One answer's form, read. For a run, `period` and `count` are set instead.
// False when the body is malformed.
bool DecodeOne(Source& in, const uint32_t* lastValue, Answer& answer, int& period,
               uint64_t& count) {
    period = 0;
    uint8_t byte = in.Byte();
    if (in.failed) return false;
    if (byte & RunMark) {
        // Run bytes go from 0x80 (period 1) to 0x8f (period 16); from 0x90 up they are refused.
        // 0x82 gives (2) + 1 = period 3.
        if (byte > (RunMark | (MaxPeriod - 1))) return false;
        period = (byte & 0x0f) + 1;
        count = in.Varint(64);
        // A run of 0 is refused because AnswerReader takes runLeft_ == 0 to mean no run is open,
        // and counting it down from 0 would wrap.
        return !in.failed && count > 0;
    }
    AnswerKind kind = static_cast<AnswerKind>(byte & 0x1f);
    // Bit 0x40 belongs to none of the forms and must be clear. The 5 bits of the kind can say 31,
    // which is AnswerKindCount itself; refusing it keeps the kind usable as an index.
    if ((byte & 0x40) || kind >= AnswerKindCount) return false;
    answer = Answer{};
    answer.kind = kind;
    // The end has a single form, the byte 0; 0x20, its short form, counts as malformed.
    if (kind == AnswerEnd) return byte == AnswerEnd;
    if (byte & SameValue) {
        answer.value = lastValue[kind];
        return true;
    }
    answer.value = static_cast<uint32_t>(in.Varint(32));
    if (HasResult(kind)) answer.result = static_cast<uint16_t>(in.Varint(16));
    if (HasBytes(kind)) answer.bytes = in.Text(MaxAnswerBytes);
    return !in.failed;
}

}  // namespace

// The names stand in the enum's order, so a new kind needs its name at the same place. One name
// too many does not compile, but one too few compiles and leaves a null pointer for the last kind.
const char* AnswerKindName(AnswerKind kind) {
    static const char* const names[AnswerKindCount] = {
        "the end of the recording",
        "a mouse reset",
        "a mouse sensitivity",
        "a pointer placement",
        "the mouse's x",
        "the mouse's y",
        "the mouse buttons",
        "whether a key waits",
        "a key",
        "the last scan code",
        "the time of day",
        "the date",
        "a random seed",
        "a frame",
        "an idle wait",
        "a wait",
        "a command-line argument",
        "a file opened",
        "a file created",
        "a file read",
        "a file write",
        "a file seek",
        "a file size",
        "a file closed",
        "a file renamed",
        "whether a name is taken",
        "the screen",
        "the shift keys' state",
        "a helper program started",
        "whether the helper program has ended",
        "the status line",
    };
    return kind < AnswerKindCount ? names[kind] : "an unknown question";
}

namespace {

// The message in AnswerBeyondMachine spells out the same numbers, so both lists change together.
bool IoResultOfAFileCall(uint16_t result) {
    for (uint16_t known : {0, 2, 3, 5, 80, 100, 101, 103})
        if (result == known) return true;
    return false;
}

// Builds the shared sentence: with AnswerMouseX, "of 700" and "0 to 639" it reads "the mouse's x
// of 700, where a machine gives 0 to 639".
std::string Beyond(const Answer& answer, const std::string& what, const char* range) {
    return std::string(AnswerKindName(answer.kind)) + " " + what + ", where a machine gives " +
           range;
}

}  // namespace

std::string AnswerBeyondMachine(const Answer& answer) {
    const uint32_t v = answer.value;
    const std::string value = "of " + std::to_string(v);
    // AnswerNameTaken lies inside the HasResult range, but its result is a yes or no and not an
    // I/O result, so it is taken out first. Results are judged before values: an answer wrong in
    // both is reported for its result.
    if (answer.kind == AnswerNameTaken) {
        if (answer.result > 1)
            return Beyond(answer, "with the result " + std::to_string(answer.result), "0 or 1");
    } else if (HasResult(answer.kind) && !IoResultOfAFileCall(answer.result)) {
        return Beyond(answer, "with the I/O result " + std::to_string(answer.result),
                      "0, 2, 3, 5, 80, 100, 101 or 103");
    }
    switch (answer.kind) {
        case AnswerMouseReset:
        case AnswerKeyWaiting:
            return v <= 1 ? "" : Beyond(answer, value, "0 or 1");
        case AnswerMouseX:
            return v <= 639 ? "" : Beyond(answer, value, "0 to 639");
        case AnswerMouseY:
            return v <= 199 ? "" : Beyond(answer, value, "0 to 199");
        case AnswerButtons:
            return v <= 7 ? "" : Beyond(answer, value, "the bits 1, 2 and 4");
        case AnswerGetKey:
        case AnswerScanCode:
            return v <= 255 ? "" : Beyond(answer, value, "0 to 255");
        case AnswerTime:
            return v < 86400 ? "" : Beyond(answer, value, "0 to 86399 seconds");
        case AnswerDate: {
            // Shifts bind tighter than &, so the month is (v >> 5) & 15. Day 15, month 3, year
            // 2000 is stored as 15 + 96 + 1024000 = 1024111. The day has 5 bits and cannot pass
            // 31, so only 0 needs refusing; the month's 4 bits reach 15 and need both bounds.
            const uint32_t day = v & 31, month = v >> 5 & 15, year = v >> 9;
            if (day >= 1 && month >= 1 && month <= 12 && year >= 1980 && year <= 9999) return "";
            return Beyond(answer,
                          "of day " + std::to_string(day) + ", month " + std::to_string(month) +
                              ", year " + std::to_string(year),
                          "days 1 to 31, months 1 to 12, years 1980 to 9999");
        }
        case AnswerIdle:
            return v <= 60000 ? "" : Beyond(answer, value, "0 to 60000 ms");
        case AnswerWait:
            return v <= 65535 ? "" : Beyond(answer, value, "0 to 65535 ms");
        case AnswerArgument:
            return answer.bytes.find('\0') == std::string::npos
                       ? ""
                       : Beyond(answer, "holding a 0 byte", "none");
        case AnswerFileCreate:
            return v <= 1 ? "" : Beyond(answer, value, "0 or 1");
        case AnswerFileRead:
            if (v > 2) return Beyond(answer, value, "0, 1 or 2");
            // DecodeOne accepts texts up to MaxAnswerBytes, 65536, so a read of exactly that size
            // is well formed there and refused here.
            return answer.bytes.size() <= 65535
                       ? ""
                       : Beyond(answer, "of " + std::to_string(answer.bytes.size()) + " bytes",
                                "up to 65535");
        case AnswerShiftState:
            return v <= 15 ? "" : Beyond(answer, value, "the bits 1, 2, 4 and 8");
        case AnswerHelperStart:
            return v <= 1 ? "" : Beyond(answer, value, "0 or 1");
        case AnswerStatus: {
            StatusFigures status;
            if (v != 0) return Beyond(answer, value, "0");
            // Decoded only to test the length; the figures are thrown away, since any nine bytes
            // make a status.
            return DecodeStatus(answer.bytes, status)
                       ? ""
                       : Beyond(answer, "of " + std::to_string(answer.bytes.size()) + " bytes",
                                "9 bytes");
        }
        case AnswerHelperEnded:
            if (v > 2) return Beyond(answer, value, "0, 1 or 2");
            // Output may come with 1 or 2 only; while the helper runs (0) the bytes must be empty.
            return v != 0 || answer.bytes.empty()
                       ? ""
                       : Beyond(answer, "with output while it runs", "none");
        // For the kinds left over, any 32-bit value passes; a result, where they have one, was
        // judged above.
        default:
            return "";
    }
}

// Tests from the newest format down, which works because the kinds of later formats stand at the
// end of the enum. A kind added for a later format goes after AnswerStatus and needs a test above
// this one.
uint16_t FirstFormatOf(AnswerKind kind) {
    if (kind >= AnswerStatus) return FirstFormatWithFacts;
    if (kind >= AnswerShiftState) return FirstFormatWithHelpers;
    if (kind == AnswerScreen) return FirstFormatWithScreens;
    return OldestRecordingFormat;
}

// 4 + 2 + 1 + 2 bytes make the 9 of StatusBytes; DecodeStatus reads the fields in this same order.
// Negative figures go through their unsigned form, so a score of -1 is four 0xff bytes.
std::string EncodeStatus(const StatusFigures& status) {
    std::vector<uint8_t> bytes;
    PutFixed(bytes, static_cast<uint32_t>(status.score), 4);
    PutFixed(bytes, status.level, 2);
    bytes.push_back(status.lives);
    PutFixed(bytes, static_cast<uint16_t>(status.timeLeft), 2);
    return std::string(bytes.begin(), bytes.end());
}

bool DecodeStatus(std::string_view bytes, StatusFigures& status) {
    // A wrong length leaves `status` as it was. Past this test the reads below use up exactly the
    // nine bytes, so there is no failure to look for.
    if (bytes.size() != StatusBytes) return false;
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    Source in{at, at + bytes.size()};
    status.score = static_cast<int32_t>(static_cast<uint32_t>(in.Fixed(4)));
    status.level = static_cast<uint16_t>(in.Fixed(2));
    status.lives = in.Byte();
    status.timeLeft = static_cast<int16_t>(static_cast<uint16_t>(in.Fixed(2)));
    return true;
}

// FNV-1a in 64 bits: xor first, then multiply, the product wrapping. Passing an earlier result as
// `start` carries on from it, so two buffers summed in turn give the value of the two joined. An
// empty buffer gives `start` back.
uint64_t Checksum(const uint8_t* data, size_t size, uint64_t start) {
    uint64_t hash = start;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// ---------------------------------------------------------------- writer

void AnswerWriter::Emit(const std::vector<uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// Needs an open run. match_ stood still while the run lasted, so its counts no longer describe the
// latest answers; cleared, they let a new run grow only from answers put after this one.
void AnswerWriter::EmitRun() {
    out_.push_back(static_cast<uint8_t>(RunMark | (runPeriod_ - 1)));
    PutVarint(out_, runCount_);
    runPeriod_ = 0;
    runCount_ = 0;
    std::fill(std::begin(match_), std::end(match_), 0);
}

void AnswerWriter::Put(const Answer& answer) {
    ++count_;
    // Must come after the comparisons and the encoding: were the answer already in recent_ and
    // lastValue_, it would be compared with itself.
    auto remember = [&] {
        recent_.push_back(answer);
        if (recent_.size() > MaxPeriod) recent_.pop_front();
        lastValue_[answer.kind] = answer.value;
    };
    if (runPeriod_ > 0) {
        // recent_ is long enough here, as the run opened on answers found that far back. A
        // matching answer adds to the count and no bytes.
        if (answer == recent_[recent_.size() - runPeriod_]) {
            ++runCount_;
            remember();
            return;
        }
        EmitRun();
    }
    // Encoded at once, against the value last seen before it, though a run may yet replace it.
    // lastValue_ also follows answers folded into runs, as the reader's does, so short forms
    // written after a run mean the same to both.
    pending_.push_back(EncodeOne(answer, lastValue_[answer.kind]));
    for (int period = 1; period <= MaxPeriod; ++period) {
        bool repeats = static_cast<int>(recent_.size()) >= period &&
                       answer == recent_[recent_.size() - period];
        // One miss sends that period back to 0, so only unbroken repeats count. For A B A B,
        // match_[2] is 1 at the third answer and 2 at the fourth; a run of 2 opens there, with A
        // and B written plainly before it.
        match_[period] = repeats ? match_[period] + 1 : 0;
    }
    remember();
    // The shortest period wins, so a steady repeat is folded as period 1 and not as one of its
    // multiples.
    for (int period = 1; period <= MaxPeriod; ++period) {
        uint64_t start = RunStart(period);
        // Only answers still pending can be folded, since what is in out_ is not taken back.
        if (match_[period] < start || pending_.size() < start) continue;
        // The answers before the run are written as they are; the run then
        // stands for the last `start` answers and the ones that follow.
        while (pending_.size() > start) {
            Emit(pending_.front());
            pending_.pop_front();
        }
        pending_.clear();
        runPeriod_ = period;
        // The count covers the repeats just dropped from pending_, not only those to come; the
        // reader produces all of them from the run.
        runCount_ = start;
        return;
    }
    // A run opens on at most 16 answers, so anything older can no longer be folded and is written
    // out.
    while (pending_.size() > MaxPeriod) {
        Emit(pending_.front());
        pending_.pop_front();
    }
}

std::vector<uint8_t> AnswerWriter::Finish() {
    // Opening a run empties pending_, and answers join it again only once the run is written, so
    // at most one of these two steps has something to write.
    if (runPeriod_ > 0) EmitRun();
    for (const auto& bytes : pending_) Emit(bytes);
    pending_.clear();
    out_.push_back(AnswerEnd);
    return std::move(out_);
}

// ---------------------------------------------------------------- reader

bool AnswerReader::Decode(Answer& answer) {
    // Inside a run nothing is read from the body; the answer comes from recent_ below.
    if (runLeft_ == 0) {
        Source in{next_, end_};
        int period = 0;
        uint64_t count = 0;
        if (!DecodeOne(in, lastValue_, answer, period, count)) {
            error_ = "malformed answer";
            return false;
        }
        // The position is kept only after a good read; a malformed answer leaves next_ at its
        // start.
        next_ = in.next;
        if (period == 0) {
            if (answer.kind == AnswerEnd) return true;  // not kept: the answers are over
            // recent_ is a ring: answer number n, counted from 0, sits in slot n % 16.
            recent_[produced_ % MaxPeriod] = answer;
            ++produced_;
            lastValue_[answer.kind] = answer.value;
            return true;
        }
        // A run may reach back only to answers already produced; otherwise it would hand out slots
        // never filled.
        if (static_cast<uint64_t>(period) > produced_) {
            error_ = "a run repeats answers that are not there";
            return false;
        }
        runPeriod_ = period;
        runLeft_ = count;
    }
    // With 20 answers produced and period 3, answer 17 is read from slot 1 and stored again as
    // answer 20 in slot 4. With period 16 both are the same slot, so the copy is taken before the
    // write.
    answer = recent_[(produced_ - runPeriod_) % MaxPeriod];
    recent_[produced_ % MaxPeriod] = answer;
    ++produced_;
    --runLeft_;
    lastValue_[answer.kind] = answer.value;
    return true;
}

const Answer& AnswerReader::Peek() {
    if (!peeked_) {
        peek_ = Answer{};
        // A failed Decode may leave a half-filled answer, so a blank one, of kind AnswerEnd, takes
        // its place. Once error_ is set nothing more is decoded.
        if (error_.empty() && !Decode(peek_)) peek_ = Answer{};
        peeked_ = true;
    }
    return peek_;
}

Answer AnswerReader::Take() {
    // A copy, because the next Peek writes over peek_.
    Answer answer = Peek();
    // The end stays the next answer for ever.
    if (answer.kind != AnswerEnd) {
        peeked_ = false;
        ++taken_;
    }
    return answer;
}

// ---------------------------------------------------------------- the file

namespace {

// ReadFacts takes the fields in this same order, with nothing in the file to tell them apart, so
// the two change together.
void PutFacts(std::vector<uint8_t>& out, const RecordingFacts& facts) {
    PutVarint(out, facts.rules);
    PutVarint(out, facts.levels.count);
    PutFixed(out, facts.levels.checksum, 8);
    out.push_back(facts.answered ? 1 : 0);
    const PromptAnswers& a = facts.answers;
    // Cut to MaxFactText, the limit ReadFacts sets: a longer text written whole would get the
    // entire file refused.
    for (const std::string* text :
         {&a.name, &a.levelCode, &a.speed, &a.effect, &a.sensitivity, &a.sound})
        PutText(out, std::string_view(*text).substr(0, MaxFactText));
    // Lines past the first 4096 are dropped, since a larger count would be refused on reading.
    const size_t lines = std::min(facts.console.size(), MaxConsoleLines);
    PutVarint(out, lines);
    for (size_t i = 0; i < lines; ++i) {
        PutVarint(out, facts.console[i].frame);
        PutText(out, std::string_view(facts.console[i].line).substr(0, MaxFactText));
    }
    PutVarint(out, facts.lengthMs);
    out.push_back(facts.takenOver ? 1 : 0);
    PutVarint(out, facts.takenOverFrame);
}

// Does not return on failure: the reads after it give 0 and the caller tests in.failed. `facts`
// must come in fresh, as console lines are appended to it.
void ReadFacts(Source& in, RecordingFacts& facts) {
    facts.rules = static_cast<uint16_t>(in.Varint(16));
    facts.levels.count = static_cast<uint32_t>(in.Varint(32));
    facts.levels.checksum = in.Fixed(8);
    const uint8_t answered = in.Byte();
    if (answered > 1) in.Fail();
    facts.answered = answered == 1;
    PromptAnswers& a = facts.answers;
    for (std::string* text : {&a.name, &a.levelCode, &a.speed, &a.effect, &a.sensitivity, &a.sound})
        *text = in.Text(MaxFactText);
    const uint64_t lines = in.Varint(32);
    if (lines > MaxConsoleLines) in.Fail();
    // Testing `failed` here ends the loop at once after an excessive count or a cut buffer,
    // whatever number the file gave.
    for (uint64_t i = 0; i < lines && !in.failed; ++i) {
        ConsoleLine line;
        line.frame = static_cast<uint32_t>(in.Varint(32));
        line.line = in.Text(MaxFactText);
        facts.console.push_back(std::move(line));
    }
    facts.lengthMs = in.Varint(64);
    const uint8_t takenOver = in.Byte();
    if (takenOver > 1) in.Fail();
    facts.takenOver = takenOver == 1;
    facts.takenOverFrame = static_cast<uint32_t>(in.Varint(32));
}

}  // namespace

// Expects `body` as AnswerWriter::Finish gives it, closed by its end byte, and answerCount as the
// number of answers in it, runs counted in full: ParseRecording refuses a file where the two
// differ.
std::vector<uint8_t> EncodeRecording(const Recording& r) {
    std::vector<uint8_t> out(std::begin(Magic), std::end(Magic));
    PutFixed(out, r.format, 2);
    PutText(out, r.program);
    PutText(out, r.version);
    PutFixed(out, r.frameRate, 2);
    PutVarint(out, r.data.size());
    for (const DataFile& file : r.data) {
        PutText(out, file.name);
        out.push_back(file.present ? 1 : 0);
        PutVarint(out, file.size);
        PutFixed(out, file.checksum, 8);
    }
    // Writing an older format leaves the facts out, since its reader expects the answer count
    // right here.
    if (r.format >= FirstFormatWithFacts) PutFacts(out, r.facts);
    PutVarint(out, r.answerCount);
    PutVarint(out, r.body.size());
    out.insert(out.end(), r.body.begin(), r.body.end());
    const RecordingEnd& end = r.end;
    out.push_back(end.how);
    PutVarint(out, end.exitCode);
    PutVarint(out, end.passes);
    PutFixed(out, static_cast<uint32_t>(end.score), 4);
    PutVarint(out, end.level);
    out.push_back(end.lives);
    PutFixed(out, end.pageChecksum, 8);
    // Covers every byte before it, the magic included. The sum is taken before PutFixed appends,
    // so it does not cover itself; anything added to the format goes above this line.
    PutFixed(out, Checksum(out.data(), out.size()), 8);
    return out;
}

namespace {

// Walks the answers for their form only: runs are counted, not unrolled.
bool CheckBody(const std::vector<uint8_t>& body, uint16_t format, uint64_t& count,
               std::string& error) {
    Source in{body.data(), body.data() + body.size()};
    uint32_t lastValue[32] = {};
    count = 0;
    for (;;) {
        Answer answer;
        int period = 0;
        uint64_t runCount = 0;
        if (!DecodeOne(in, lastValue, answer, period, runCount)) {
            error = "malformed answer " + std::to_string(count + 1);
            return false;
        }
        if (period > 0) {
            // The cap on one run comes before the addition: count is at most 32000000 here, so
            // adding up to 2^40 cannot wrap 64 bits and slip under the limit below.
            if (static_cast<uint64_t>(period) > count || runCount > (1ull << 40)) {
                error = "bad run at answer " + std::to_string(count + 1);
                return false;
            }
            count += runCount;
            // Counted as they come: a body of runs cannot go round the count.
            if (count > MaxRecordedAnswers) {
                error = "more than " + std::to_string(MaxRecordedAnswers) +
                        " answers, more than the longest game holds";
                return false;
            }
            continue;
        }
        if (answer.kind == AnswerEnd) break;
        ++count;
        // Checked once here, for every replay: a run or a repeated value
        // only repeats answers checked already.
        if (std::string beyond = AnswerBeyondMachine(answer); !beyond.empty()) {
            error = "answer " + std::to_string(count) + ": " + beyond;
            return false;
        }
        // A shift state (format 4 on) in a file that calls itself format 3 is refused here.
        if (format < FirstFormatOf(answer.kind)) {
            error = "answer " + std::to_string(count) + ": " + AnswerKindName(answer.kind) +
                    ", which format " + std::to_string(format) + " never holds";
            return false;
        }
    }
    // The end answer must be the body's last byte.
    if (in.Left() != 0) {
        error = "bytes after the last answer";
        return false;
    }
    return true;
}

}  // namespace

// A malformed body ends the walk, and the names found so far are returned. Names come in the order
// of the answers, a repeated one as often as it is written out, and whatever the I/O result was.
std::vector<std::string> NamesWritten(const std::vector<uint8_t>& body) {
    // Runs only repeat answers met before them: they are passed over.
    Source in{body.data(), body.data() + body.size()};
    uint32_t lastValue[32] = {};
    std::vector<std::string> names;
    for (;;) {
        Answer answer;
        int period = 0;
        uint64_t runCount = 0;
        if (!DecodeOne(in, lastValue, answer, period, runCount)) break;
        if (period > 0) continue;
        if (answer.kind == AnswerEnd) break;
        lastValue[answer.kind] = answer.value;
        if (answer.kind == AnswerFileCreate) names.push_back(answer.bytes);
        if (answer.kind == AnswerFileRename) {
            const size_t zero = answer.bytes.find('\0');
            // "OLD", a 0 byte and "NEW" give both names. Without a 0 byte, find gives npos and
            // substr takes the whole text as one name.
            names.push_back(answer.bytes.substr(0, zero));
            if (zero != std::string::npos) names.push_back(answer.bytes.substr(zero + 1));
        }
    }
    return names;
}

namespace {

bool ParseRecordingChecking(const uint8_t* data, size_t size, Recording& out, std::string& error,
                            bool checkAnswers) {
    // Starts from an empty recording, so nothing of an earlier parse remains. A failure further
    // down leaves `out` partly filled; it counts only when true is returned.
    out = Recording{};
    if (!data || size < sizeof Magic || std::memcmp(data, Magic, sizeof Magic) != 0) {
        error = "not a Zelvanor recording";
        return false;
    }
    if (size > MaxRecordingBytes) {
        error = "too large for a recording";
        return false;
    }
    Source in{data + sizeof Magic, data + size};
    out.format = static_cast<uint16_t>(in.Fixed(2));
    // Judged before the checksum and the other fields, so a file of a later format is named as
    // such and its fields are not read by this layout.
    if (!in.failed && (out.format < OldestRecordingFormat || out.format > RecordingFormat)) {
        error = "recording format " + std::to_string(out.format) + ", this program reads formats " +
                std::to_string(OldestRecordingFormat) + " to " + std::to_string(RecordingFormat);
        return false;
    }
    // The closing checksum first: a damaged file is told as such, whatever
    // its damage makes of the fields.
    if (size < sizeof Magic + 8 ||
        Checksum(data, size - 8) != Source{data + size - 8, data + size}.Fixed(8)) {
        error = "cut short or damaged (its checksum does not match)";
        return false;
    }
    in.end = data + size - 8;
    out.program = in.Text(64);
    out.version = in.Text(64);
    out.frameRate = static_cast<uint16_t>(in.Fixed(2));
    uint64_t files = in.Varint(32);
    if (files > MaxDataFiles) in.Fail();
    for (uint64_t i = 0; i < files && !in.failed; ++i) {
        DataFile file;
        file.name = in.Text(MaxNameBytes);
        uint8_t present = in.Byte();
        if (present > 1) in.Fail();
        file.present = present == 1;
        file.size = static_cast<uint32_t>(in.Varint(32));
        file.checksum = in.Fixed(8);
        out.data.push_back(std::move(file));
    }
    if (out.format >= FirstFormatWithFacts) ReadFacts(in, out.facts);
    uint64_t answers = in.Varint(64);
    uint64_t bodySize = in.Varint(64);
    // One test for all the header reads above, as a failure sticks. bodySize must be within what
    // is left before it is added to a pointer.
    if (in.failed || bodySize > in.Left()) {
        error = "malformed header";
        return false;
    }
    out.body.assign(in.next, in.next + bodySize);
    in.next += bodySize;
    RecordingEnd& end = out.end;
    uint8_t how = in.Byte();
    end.how = static_cast<EndHow>(how);
    end.exitCode = static_cast<uint16_t>(in.Varint(16));
    end.passes = static_cast<uint32_t>(in.Varint(32));
    end.score = static_cast<int32_t>(static_cast<uint32_t>(in.Fixed(4)));
    end.level = static_cast<uint16_t>(in.Varint(16));
    end.lives = in.Byte();
    end.pageChecksum = in.Fixed(8);
    // `how` was kept as a plain byte so that a value outside EndHow is caught here. Bytes left
    // between these fields and the checksum also refuse the file.
    if (in.failed || in.Left() != 0 || how > EndByWindow) {
        error = "malformed end";
        return false;
    }
    if (end.passes > MaxRecordedPasses) {
        error = "a game of " + std::to_string(end.passes) + " passes, longer than the " +
                std::to_string(MaxRecordedPasses) + " of the longest game";
        return false;
    }
    // Here the header's count is taken on its word and the body is kept undecoded.
    if (!checkAnswers) {
        out.answerCount = answers;
        return true;
    }
    // CheckBody puts its own count in out.answerCount, which is then held against the header's.
    if (!CheckBody(out.body, out.format, out.answerCount, error)) return false;
    if (out.answerCount != answers) {
        error = "holds " + std::to_string(out.answerCount) + " answers where its header says " +
                std::to_string(answers);
        return false;
    }
    return true;
}

}  // namespace

bool ParseRecording(const uint8_t* data, size_t size, Recording& out, std::string& error) {
    return ParseRecordingChecking(data, size, out, error, true);
}

bool ParseRecordingAllButAnswers(const uint8_t* data, size_t size, Recording& out,
                                 std::string& error) {
    return ParseRecordingChecking(data, size, out, error, false);
}

bool ReadRecordingFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    // The last read usually falls short and turns the stream false, yet its bytes are in the
    // buffer; gcount() keeps them, and the next read gives 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Stops once past the limit; the size alone then makes ParseRecording refuse it, without
        // the rest being read.
        if (bytes.size() > MaxRecordingBytes) break;
    }
    return true;
}
