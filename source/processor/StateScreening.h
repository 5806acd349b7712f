#pragma once

#include <cstddef>

// Decides whether a saved state is safe to hand to the framework's XML parser, before it sees a
// byte. The parser recurses once per nesting level (a few thousand levels overflow a stack),
// spins forever on a processing instruction followed by text among an element's children, reads
// a stray UTF-8 continuation byte as ASCII markup, expands a document type's entities into
// markup, and appends entity text in quadratic time: a state from a file or a host can do any of
// that. Screening accepts a strict, small subset of XML that covers every state this plug-in
// writes and any ordinary edit of one, and bounds what the parser can be made to build.
namespace StateScreening
{
// A saved state of ours is under 400 bytes.
constexpr size_t maxStateBytes = 1 << 20;

// Element nesting, counting the root (ours is 2 deep).
constexpr int maxDepth = 8;
constexpr int maxElements = 256;
constexpr int maxAttributes = 1024;
constexpr int maxEntities = 64;
constexpr size_t maxNameBytes = 64;
constexpr size_t maxAttributeValueBytes = 1024;

// Character data between the tags, CDATA included: the parser copies it one character at a time.
constexpr size_t maxTextBytes = 64 * 1024;

// The framed state as a host hands it over (magic, length, text). True only when the framework
// would find XML text in it and that text passes isSafeXmlText.
bool isSafeToParse (const void* data, int sizeInBytes) noexcept;

// Text as the framework would parse it: UTF-8, ending at `size` or at the first zero byte.
bool isSafeXmlText (const char* text, size_t size) noexcept;
} // namespace StateScreening
