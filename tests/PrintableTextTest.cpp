// Names as printed for a terminal: as they are, unless a control character would break the line
// or steer the terminal; then as a shell reads them back.

#include "platform/system/PrintableText.h"

#include <gtest/gtest.h>

TEST(PrintableText, OnlyTextWithAControlCharacterIsQuotedAsAShellReadsIt)
{
    const struct {
        std::string Text;
        std::string Printed;
    } cases[] = {
        {"Zarel03.bmp", "Zarel03.bmp"},
        {"", ""},
        {"my pics/it's \"q\" \\n.json", "my pics/it's \"q\" \\n.json"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xe9t\xe9", "\xe9t\xe9"}, // Latin-1 letters: no UTF-8, but no control either
        {"a\nb", "$'a\\nb'"},
        {"\x1b[2J\tx", "$'\\x1b[2J\\tx'"},
        {"it's\\\n", "$'it\\'s\\\\\\n'"},
        {std::string("nul\0x", 5), "$'nul\\x00x'"},
        {"\r\x7f", "$'\\x0d\\x7f'"},
        {"\xc2\x9b" "31m \xc2\xa0", "$'\\xc2\\x9b31m \xc2\xa0'"}, // the C1 control CSI, then a no-break space
        {"\x9b" "31m", "$'\\x9b31m'"},                               // CSI as a stray byte
        {"\xc3\xa9\n", "$'\xc3\xa9\\n'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.Text), c.Printed) << c.Text;
}

TEST(PrintableText, QuotedTextIsInDoubleQuotesUnlessItNeedsTheShellForm)
{
    EXPECT_EQ(QuotedText("pics"), "\"pics\"");
    EXPECT_EQ(QuotedText(""), "\"\"");
    EXPECT_EQ(QuotedText("no\nsuch"), "$'no\\nsuch'");
}
