// The players' keys: kept once for each name, readable by their user only,
// and a signature that holds for its own game and key alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "hall/keys.h"
#include "tests/support/support.h"

namespace {

// The second call for ANN must read back what the first one stored, since equal public keys from
// two separate calls show the key was kept and not made anew. BOB/../x carries a path on purpose:
// a name with slashes must still get a key, and another one than ANN's.
TEST(Keys, EachNameHasItsOwnKeptKey) {
    TempDir dir;
    PlayerKeys ann, again, bob;
    std::string error;
    ASSERT_TRUE(KeysOfName(dir.path + "/keys", "ANN", ann, error)) << error;
    ASSERT_TRUE(KeysOfName(dir.path + "/keys", "ANN", again, error)) << error;
    ASSERT_TRUE(KeysOfName(dir.path + "/keys", "BOB/../x", bob, error)) << error;
    EXPECT_EQ(ann.publicHex, again.publicHex);
    EXPECT_NE(ann.publicHex, bob.publicHex);
    EXPECT_EQ(ann.publicHex.size(), 64u);
    struct stat info {};
    // A key's file is named by the name's bytes in hex: A is 41 and N is 4e, so ANN gives 414e4e.
    ASSERT_EQ(stat((dir.path + "/keys/414e4e.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir.path + "/keys").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A file that holds no key is never taken for one, nor replaced.
    WriteFileBytes(dir.path + "/keys/434c4f.key", "not a key\n");
    PlayerKeys broken;
    // CLO is 43 4c 4f in hex, so this call meets the file just written and must fail, naming that
    // file in its error.
    EXPECT_FALSE(KeysOfName(dir.path + "/keys", "CLO", broken, error));
    EXPECT_NE(error.find("434c4f.key"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(dir.path + "/keys/434c4f.key"), "not a key\n");
}

TEST(Keys, ASignatureHoldsForItsGameAndKeyOnly) {
    uint8_t seed[32] = {1, 2, 3};
    const PlayerKeys keys = KeysFromSeed(seed);
    // One seed byte changed, from 1 to 9, is enough for another key pair.
    seed[0] = 9;
    const PlayerKeys other = KeysFromSeed(seed);
    const std::vector<uint8_t> game = {'Z', 'E', 'L', 'V', 'R', 'E', 'C', 0, 5};
    const std::string signature = SignGame(keys, game);
    std::string error;
    EXPECT_TRUE(GameSignedBy(keys.publicHex, signature, game, error)) << error;
    auto changed = game;
    changed.back() ^= 1;
    std::string flipped = signature;
    // The first digit becomes another valid hex digit whatever it was, so the signature keeps its
    // form and only its value is wrong.
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string key, signature;
        std::vector<uint8_t> game;
    } cases[] = {
        {"another game", keys.publicHex, signature, changed},
        {"another key", other.publicHex, signature, game},
        {"another signature", keys.publicHex, flipped, game},
        {"a key cut short", keys.publicHex.substr(2), signature, game},
        {"a signature in capitals", keys.publicHex, "A" + signature.substr(1), game},
        {"nothing", "", "", game},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the text left by an earlier refusal would satisfy the check
        // that this one gives a reason.
        error.clear();
        EXPECT_FALSE(GameSignedBy(c.key, c.signature, c.game, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
