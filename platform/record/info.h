// What a recording says of itself, in words, one item a line: `--info FILE`
// prints it, the browser page shows it for a game dropped or linked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The lines for a recording's bytes (each ended by '\n'); false, with why in
// `error`, when they are no recording this program reads.
bool DescribeRecording(const uint8_t* data, size_t size, std::string& text, std::string& error);
// The same for a file; `error` then starts with its path.
bool DescribeRecordingFile(const std::string& path, std::string& text, std::string& error);
