#include "processor/StateScreening.h"

#include <cstdint>
#include <cstring>

namespace StateScreening
{
namespace
{
// The framework's binary framing of XML ("VC2!" little-endian).
constexpr uint32_t xmlMagic = 0x21324356;

uint32_t readLittleEndian32 (const unsigned char* bytes) noexcept
{
    return (uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16) | ((uint32_t) bytes[3] << 24);
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF. The framework's
// decoder turns a stray continuation byte into an ASCII character ('<' from 0xBC) and reads past
// the end of a truncated sequence, so only well-formed text may reach it.
bool isValidUtf8 (const unsigned char* text, size_t size) noexcept
{
    size_t i = 0;

    while (i < size)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t codePoint = 0, minimum = 0;

        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07u; minimum = 0x10000; }
        else return false;

        if (size - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

bool isWhitespace (unsigned char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

// The framework's identifier characters, ASCII only.
bool isNameChar (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue (unsigned char c) noexcept
{
    if (isDigit (c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Walks the text the way the framework's parser would, refusing at the first construct whose
// reading by the parser it cannot predict exactly. Every loop advances; nothing recurses.
class Scanner
{
public:
    Scanner (const unsigned char* text, size_t size) noexcept : pos (text), end (text + size) {}

    bool scan() noexcept
    {
        return skipProlog() && readDocumentElement();
    }

private:
    bool atEnd() const noexcept { return pos >= end; }
    unsigned char peek (size_t ahead = 0) const noexcept { return (size_t) (end - pos) > ahead ? pos[ahead] : 0; }

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::strlen (literal);
        return (size_t) (end - pos) >= length && std::memcmp (pos, literal, length) == 0;
    }

    // Moves past the first `terminator` at or after the current position.
    bool skipPast (const char* terminator) noexcept
    {
        const auto length = std::strlen (terminator);

        for (auto* p = pos; (size_t) (end - p) >= length; ++p)
        {
            if (std::memcmp (p, terminator, length) == 0)
            {
                pos = p + length;
                return true;
            }
        }

        return false;
    }

    void skipWhitespace() noexcept
    {
        while (! atEnd() && isWhitespace (*pos))
            ++pos;
    }

    // Whitespace, comments and processing instructions (the declaration among them) before the root.
    bool skipProlog() noexcept
    {
        for (;;)
        {
            skipWhitespace();

            if (startsWith ("<!--"))
            {
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                pos += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                // A document type is refused: its entities expand into markup never screened.
                return peek() == '<' && isNameChar (peek (1));
            }
        }
    }

    bool readName() noexcept
    {
        const auto* start = pos;

        while (! atEnd() && isNameChar (*pos))
            ++pos;

        const auto length = (size_t) (pos - start);
        return length > 0 && length <= maxNameBytes;
    }

    // "&name;", "&#digits;" or "&#xhex;" and nothing looser: the parser's own reading of a
    // malformed reference can swallow the closing quote.
    bool readEntity() noexcept
    {
        if (++entities > maxEntities)
            return false;

        ++pos; // '&'

        if (peek() != '#')
            return readName() && ! atEnd() && *pos++ == ';';

        ++pos;
        const bool hex = peek() == 'x' || peek() == 'X';
        if (hex)
            ++pos;

        uint32_t codePoint = 0;
        int digits = 0;

        for (; ! atEnd() && *pos != ';'; ++pos, ++digits)
        {
            const auto value = hex ? hexValue (*pos) : (isDigit (*pos) ? *pos - '0' : -1);

            if (value < 0 || digits >= (hex ? 6 : 7))
                return false;

            codePoint = codePoint * (hex ? 16u : 10u) + (uint32_t) value;
        }

        if (atEnd() || digits == 0 || codePoint == 0 || codePoint > 0x10ffff
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        ++pos; // ';'
        return true;
    }

    bool readAttributeValue() noexcept
    {
        const auto quote = *pos++;
        const auto* start = pos;

        while (! atEnd())
        {
            if ((size_t) (pos - start) > maxAttributeValueBytes)
                return false;

            if (*pos == quote)
            {
                ++pos;
                return true;
            }

            if (*pos == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        return false;
    }

    enum class Tag
    {
        refused,
        open,
        selfClosed
    };

    // From '<' before a name to the tag's end: name="value" pairs separated by whitespace only.
    Tag readStartTag() noexcept
    {
        if (++elements > maxElements)
            return Tag::refused;

        ++pos; // '<'
        if (! readName())
            return Tag::refused;

        for (;;)
        {
            skipWhitespace();

            if (startsWith ("/>"))
            {
                pos += 2;
                return Tag::selfClosed;
            }

            if (peek() == '>')
            {
                ++pos;
                return Tag::open;
            }

            if (atEnd() || ! isNameChar (*pos) || ! readName() || ++attributes > maxAttributes)
                return Tag::refused;

            skipWhitespace();
            if (peek() != '=')
                return Tag::refused;

            ++pos;
            skipWhitespace();
            if ((peek() != '"' && peek() != '\'') || ! readAttributeValue())
                return Tag::refused;
        }
    }

    // The root and everything inside it; text after the root is never read by the parser.
    bool readDocumentElement() noexcept
    {
        const auto root = readStartTag();
        if (root != Tag::open)
            return root == Tag::selfClosed;

        int depth = 1;

        while (depth > 0)
        {
            if (atEnd())
                return false;

            if (*pos == '&')
            {
                if (! readEntity() || ++textBytes > maxTextBytes)
                    return false;
                continue;
            }

            if (*pos != '<')
            {
                ++pos;
                if (++textBytes > maxTextBytes)
                    return false;
                continue;
            }

            if (peek (1) == '/')
            {
                // The parser closes the open element at any "</", up to the next '>'.
                if (! skipPast (">"))
                    return false;
                --depth;
            }
            else if (startsWith ("<!--"))
            {
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                pos += 9;
                const auto* start = pos;
                if (++elements > maxElements || ! skipPast ("]]>"))
                    return false;
                textBytes += (size_t) (pos - start);
                if (textBytes > maxTextBytes)
                    return false;
            }
            else if (isNameChar (peek (1)))
            {
                const auto tag = readStartTag();
                if (tag == Tag::refused)
                    return false;
                if (tag == Tag::open && ++depth > maxDepth)
                    return false;
            }
            else
            {
                // Among an element's children a processing instruction hangs the parser.
                return false;
            }
        }

        return true;
    }

    const unsigned char* pos;
    const unsigned char* const end;
    int elements = 0, attributes = 0, entities = 0;
    size_t textBytes = 0;
};
} // namespace

bool isSafeXmlText (const char* text, size_t size) noexcept
{
    if (text == nullptr)
        return false;

    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    if (const auto* zero = static_cast<const unsigned char*> (std::memchr (bytes, 0, size)))
        size = (size_t) (zero - bytes);

    return isValidUtf8 (bytes, size) && Scanner (bytes, size).scan();
}

bool isSafeToParse (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= 8 || (size_t) sizeInBytes > maxStateBytes)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (readLittleEndian32 (bytes) != xmlMagic)
        return false;

    const auto declaredLength = (int32_t) readLittleEndian32 (bytes + 4);
    if (declaredLength <= 0)
        return false;

    // A declared length beyond the data is clipped to it, as the framework does.
    const auto textSize = (size_t) (declaredLength < sizeInBytes - 8 ? declaredLength : sizeInBytes - 8);
    return isSafeXmlText (reinterpret_cast<const char*> (bytes + 8), textSize);
}
} // namespace StateScreening
