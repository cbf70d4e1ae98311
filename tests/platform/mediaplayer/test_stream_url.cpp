// Which media server addresses the player accepts, and the URL it asks for.
#include "platform/mediaplayer/stream_url.h"

#include <gtest/gtest.h>

TEST(MediaServerAddress, HostNamesIPv4AndBracketedIPv6WithOptionalPort)
{
    // Ports must be all digits from 1 to 65535, IPv6 is taken only in brackets, and a host label
    // may not be empty or start or end with a hyphen, though one trailing dot is accepted.
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"camera.local", true},     {"srv-1", true},           {"192.168.1.20", true},
        {"192.168.1.20:554", true}, {"localhost:8554", true},  {"[::1]", true},
        {"[fe80::1]:554", true},    {"host.", true},           {"", false},
        {"bad host", false},        {"host/path", false},      {"user@host", false},
        {"-host", false},           {"host-", false},          {"a..b", false},
        {"999.1.1.1", false},       {"1.2.3", false},          {"host:", false},
        {"host:0", false},          {"host:65536", false},     {"host:12a", false},
        {"::1", false},             {"[::1", false},           {"[nothost]", false},
        {"[::1]x", false},          {"h\xc3\xa9te", false},    {"rtsp://host", false},
    };
    // Quotes around the address make the empty case readable in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsValidMediaServerAddress(c.address), c.valid) << '"' << c.address << '"';
}

TEST(MediaServerAddress, UrlEncodesTheAliasAndRefusesWhatItCannotAsk)
{
    EXPECT_EQ(platform::MediaServerUrl("127.0.0.1:8554", "cam1"), "rtsp://127.0.0.1:8554/cam1");
    // Space, slash, '?', '#', '%' and each byte above 127 become uppercase %XX escapes.
    EXPECT_EQ(platform::MediaServerUrl("h", "salle 2/cam\xc3\xa9?x#y%"),
              "rtsp://h/salle%202%2Fcam%C3%A9%3Fx%23y%25");
    // Unreserved characters pass through unescaped.
    EXPECT_EQ(platform::MediaServerUrl("h", "a-b.c_d~e"), "rtsp://h/a-b.c_d~e");
    // An empty alias, or an address refused above, gives no URL.
    EXPECT_FALSE(platform::MediaServerUrl("h", ""));
    EXPECT_FALSE(platform::MediaServerUrl("bad host", "cam"));
}

TEST(MediaServerAddress, Utf16ToUtf8)
{
    EXPECT_EQ(platform::Utf8FromUtf16(u"cam\u00e9\u20ac"), "cam\xc3\xa9\xe2\x82\xac");
    // A surrogate pair becomes one four-byte sequence.
    EXPECT_EQ(platform::Utf8FromUtf16(u"\U0001F600"), "\xf0\x9f\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // A lone surrogate becomes the three replacement-character bytes; the literal is split so that
    // b is not read as part of the hex escape.
    EXPECT_EQ(platform::Utf8FromUtf16(lone), "a\xef\xbf\xbd" "b");
}
