// Games recorded here, on the scripted machine, in a copy of a pack: a name
// typed, the ball launched, Esc held, the score table. The hall's tests and
// benchmarks send them; each name gives another recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record/recording.h"

// Records in a scratch copy of `packDir`, made once (the game writes its
// score file there, never in the pack). Empty, with `error`, when the game did not end
// at its score table.
std::vector<uint8_t> RecordShortGame(const std::string& packDir, const std::string& name,
                                     uint16_t launchX, std::string& error);

// A short game of its own hand: the hall stores a play once whatever the
// name, so games meant to be distinct differ in play. Each `hand` below
// 90000 is another: the paddle launches from one of 300 places and is then
// held at one of 300 others for a second.
std::vector<uint8_t> RecordGameOfHand(const std::string& packDir, const std::string& name,
                                      uint32_t hand, std::string& error);

// A longer game: the paddle follows the ball and a press now and then
// launches it again, until Esc after `minutes` of play or the game's end
// (the hand is no champion: it often loses its balls within a minute).
std::vector<uint8_t> RecordLongGame(const std::string& packDir, const std::string& name,
                                    double minutes, std::string& error);

// A recording changed by `change`, written again with its checksums right,
// so only the replay can find the change.
std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& bytes, void (*change)(Recording&));

// The answers of a recording, and a recording of the same header with other answers.
std::vector<Answer> AnswersOf(const Recording& recording);
void SetAnswers(Recording& recording, const std::vector<Answer>& answers);
