// Ed25519 keys, signatures and the key files of each player name.
#include "hall/keys.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Derives Ed25519 key pairs from 32-byte seeds, signs recordings with them and checks such
// signatures. KeysOfName reads a name's seed from its file, or draws and stores a new one, and
// passes it to KeysFromSeed; SignGame signs with the secret half and GameSignedBy checks with the
// public half. Both get the signed bytes from SignedGameMessage, so they cannot disagree on them.
constexpr char SignedPrefix[] = "zelvanor-hall game 1\n";

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// Folds two digits into each byte: "7f" gives 7 * 16 + 15 = 127. Upper case is refused. The bytes
// before a bad digit are already written when it returns false.
bool FromHex(const std::string& hex, uint8_t* bytes, size_t size) {
    if (hex.size() != 2 * size) return false;
    for (size_t i = 0; i < size; ++i) {
        int value = 0;
        for (size_t j = 2 * i; j < 2 * i + 2; ++j) {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        bytes[i] = uint8_t(value);
    }
    return true;
}

bool SodiumReady() {
    // The static makes the call run once, even with several threads. sodium_init gives 1 when the
    // library was already set up, so anything from 0 up is success.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::vector<uint8_t> SignedGameMessage(const std::vector<uint8_t>& recording) {
    // Less one for the literal's closing zero, which is not signed: 21 bytes go in front. Changing
    // any of them makes every earlier signature fail.
    constexpr size_t prefix = sizeof SignedPrefix - 1;
    std::vector<uint8_t> message(prefix + recording.size());
    std::memcpy(message.data(), SignedPrefix, prefix);
    // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
    if (!recording.empty())
        std::memcpy(message.data() + prefix, recording.data(), recording.size());
    return message;
}

bool GameSignedBy(const std::string& keyHex, const std::string& signatureHex,
                  const std::vector<uint8_t>& recording, std::string& error) {
    uint8_t key[PlayerKeyBytes], signature[GameSignatureBytes];
    if (!FromHex(keyHex, key, sizeof key)) {
        error = std::string("the player's key is 64 hex digits (") + PlayerKeyHeader + ")";
        return false;
    }
    if (!FromHex(signatureHex, signature, sizeof signature)) {
        error = std::string("the signature is 128 hex digits (") + GameSignatureHeader + ")";
        return false;
    }
    if (!SodiumReady()) {
        error = "the signature cannot be checked here";
        return false;
    }
    const std::vector<uint8_t> message = SignedGameMessage(recording);
    if (crypto_sign_verify_detached(signature, message.data(), message.size(), key) != 0) {
        error = "the signature is not the key's of this game";
        return false;
    }
    return true;
}

PlayerKeys KeysFromSeed(const uint8_t seed[32]) {
    PlayerKeys keys;
    uint8_t publicKey[PlayerKeyBytes];
    SodiumReady();
    // The same seed gives the same pair each time, so the seed is all a key file has to hold.
    crypto_sign_seed_keypair(publicKey, keys.secret, seed);
    keys.publicHex = Hex(publicKey, sizeof publicKey);
    return keys;
}

bool KeysOfName(const std::filesystem::path& dir, const std::string& name, PlayerKeys& keys,
                std::string& error) {
    if (!SodiumReady()) {
        error = "no key can be made here";
        return false;
    }
    // The name's bytes as hex: any name typed makes a file name, and none
    // another's.
    const std::filesystem::path file =
        dir / (Hex(reinterpret_cast<const uint8_t*>(name.data()), name.size()) + ".key");
    // A directory already there is the usual case, and keeps the mode it has. mkdir makes one
    // level only, so the parent must exist.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = dir.string() + ": " + std::strerror(errno);
        return false;
    }
    uint8_t seed[32];
    // Only a missing file leads to a new key; any other failure, such as a symbolic link in its
    // place, is reported further down.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        randombytes_buf(seed, sizeof seed);
        const std::string text = Hex(seed, sizeof seed) + "\n";
        // Made whole aside, then linked in place: a key file is never seen
        // half written, nor replaced by a second sender at the same time.
        const std::filesystem::path aside = file.string() + ".new" + std::to_string(getpid());
        const int out = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = out >= 0 &&
                             write(out, text.data(), text.size()) == ssize_t(text.size()) &&
                             fsync(out) == 0;
        if (out >= 0) close(out);
        // link fails with EEXIST when the name is taken, where a rename would replace the other
        // sender's key.
        const bool linked = written && link(aside.c_str(), file.c_str()) == 0;
        // Kept now, as unlink may change errno.
        const int linkError = errno;
        unlink(aside.c_str());
        if (!written || (!linked && linkError != EEXIST)) {
            error = file.string() + ": " + std::strerror(written ? linkError : errno);
            return false;
        }
        if (linked) {
            keys = KeysFromSeed(seed);
            sodium_memzero(seed, sizeof seed);
            return true;
        }
        // Another sender linked its file first: that seed is read and this one dropped, so both
        // sign with the same key.
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    char text[2 * sizeof seed + 2] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    // A failed read gives an empty string, which FromHex refuses by its length.
    std::string hex(text, got > 0 ? size_t(got) : 0);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    if (!FromHex(hex, seed, sizeof seed)) {
        error = file.string() + ": not a key this tool made";
        return false;
    }
    keys = KeysFromSeed(seed);
    sodium_memzero(seed, sizeof seed);
    return true;
}

std::string SignGame(const PlayerKeys& keys, const std::vector<uint8_t>& recording) {
    const std::vector<uint8_t> message = SignedGameMessage(recording);
    uint8_t signature[GameSignatureBytes];
    SodiumReady();
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), keys.secret);
    return Hex(signature, sizeof signature);
}
