#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/remote/passwordDigest.h"
#include "console/remote/telnetConsole.h"

namespace
{
std::string hex(const std::array<std::uint8_t, PasswordDigest::DigestSize>& digest)
{
    std::string out;
    char pair[3];
    for (const std::uint8_t byte : digest)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        out += pair;
    }
    return out;
}

bool holdsBytes(const void* object, std::size_t size, const std::string& text)
{
    const auto* bytes = static_cast<const char*>(object);
    for (std::size_t i = 0; i + text.size() <= size; ++i)
        if (std::memcmp(bytes + i, text.data(), text.size()) == 0)
            return true;
    return false;
}
} // namespace

TEST(PasswordDigest, Sha256GivesTheStandardDigests)
{
    struct Case
    {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(PasswordDigest::sha256(c.text.data(), c.text.size())), c.digest) << c.text.size();
}

TEST(PasswordDigest, MatchesOnlyTheWholePasswordAndKeepsNoClearText)
{
    PasswordDigest digest;
    EXPECT_FALSE(digest.matches("", 0));
    digest.set("");
    EXPECT_FALSE(digest.isSet());
    EXPECT_FALSE(digest.matches("", 0));

    const std::string password("open sesame\0x", 13);
    digest.set(password.data(), password.size());
    EXPECT_TRUE(digest.isSet());
    EXPECT_TRUE(digest.matches(password.data(), password.size()));
    EXPECT_FALSE(digest.matches("open sesame", 11));
    EXPECT_FALSE(digest.matches("open sesamE\0x", 13));
    EXPECT_FALSE(digest.matches((password + "y").data(), password.size() + 1));
    EXPECT_FALSE(holdsBytes(&digest, sizeof(digest), "sesame"));

    // Each setting draws a new salt: the same password is never kept the same way twice.
    PasswordDigest other;
    other.set(password.data(), password.size());
    EXPECT_NE(std::memcmp(&digest, &other, sizeof(digest)), 0);
    EXPECT_TRUE(other.matches(password.data(), password.size()));

    digest.clear();
    EXPECT_FALSE(digest.matches(password.data(), password.size()));
}

TEST(PasswordDigest, TelnetConsoleKeepsNoTypedOrGivenPassword)
{
    TelnetConsole console;
    console.setSocketOps({[](NetSocket, const std::uint8_t*, std::int32_t) { return NetError::Ok; },
                          [](NetSocket) { return NetError::Ok; }});
    console.setTelnetParameters(0, "fullsecret", "readsecret", false);
    EXPECT_FALSE(holdsBytes(&console, sizeof(console), "secret"));
    TelnetConsole::TelnetClient* client = console.addClient(79);
    for (const char* typed : {"wrongsecret\n", "fullsecret\n"})
    {
        console.processBytes(*client, reinterpret_cast<const std::uint8_t*>(typed),
                             static_cast<std::int32_t>(std::strlen(typed)));
        EXPECT_FALSE(holdsBytes(client->curLine, sizeof(client->curLine), "secret")) << typed;
    }
    EXPECT_EQ(client->state, TelnetConsole::FullAccessConnected);
}
