/*
 * Loads bitmap fonts and keeps them for the life of the process. A lookup resolves the file name,
 * reads the data, parses it as text or binary into the same tables, checks those tables as a
 * whole, and then loads the page pictures. Any failed step stops the chain and passes a reason
 * back for a single log line. Parsers check ranges and sizes as they read, while rules that span
 * several records wait for the final check. Callers get unowned pointers to shared, read-only
 * fonts.
 */
#include "engine/ui/BitmapFont.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/storage/FileLocator.h"

namespace eng {

namespace {

// Far above any real font; a file claiming more is broken.
constexpr int kMaxPages = 64;
constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxKerning = 1 << 20;

// The first character fills the upper 32 bits, so order matters and pairs cannot collide: (65, 86)
// gives 65 * 2^32 + 86, a different key from (86, 65).
uint64_t pairKey(char32_t first, char32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
}

// key=value pairs of one text line; values may be quoted.
std::map<std::string, std::string> fieldsOf(const std::string& line, std::string* tag) {
    std::map<std::string, std::string> fields;
    size_t i = 0;
    // Carriage returns count as space, so files with CRLF line ends parse the same.
    const auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipSpace();
    const size_t tagStart = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
    *tag = line.substr(tagStart, i - tagStart);
    while (true) {
        skipSpace();
        if (i >= line.size())
            break;
        const size_t keyStart = i;
        // A word without '=' becomes a key with an empty value. A stray '=' gives an empty key but
        // is still consumed below, so each pass moves forward.
        while (i < line.size() && line[i] != '=' && line[i] != ' ')
            ++i;
        const std::string key = line.substr(keyStart, i - keyStart);
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                // Quotes let a value hold spaces: face="Open Sans" yields Open Sans. There are no
                // escapes, and an unclosed quote takes the rest of the line.
                const size_t close = line.find('"', i + 1);
                const size_t end = close == std::string::npos ? line.size() : close;
                value = line.substr(i + 1, end - i - 1);
                i = end == line.size() ? end : end + 1;
            } else {
                const size_t valueStart = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    ++i;
                value = line.substr(valueStart, i - valueStart);
            }
        }
        // A key repeated on one line keeps its last value.
        fields[key] = value;
    }
    return fields;
}

// Accepts a whole decimal number within [low, high]. A missing key, an empty value, trailing
// characters such as "12px" and overflow all return false and leave *out untouched.
bool toInt(const std::map<std::string, std::string>& fields, const char* key, long low, long high,
           long* out) {
    auto found = fields.find(key);
    if (found == fields.end() || found->second.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    const long v = std::strtol(found->second.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// A page named in a font file stays beside the font: no absolute paths, no way up.
bool safePageName(const std::string& name) {
    // Any ".." is refused, even inside a name like "a..png"; a subfolder such as "pages/a.png" is
    // allowed.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Little-endian view of the data, with offsets counted from `at`. The getters do no bounds checks,
// so has() must cover the range first. It only refers to the string, which must outlive it.
struct Reader {
    const std::string& data;
    size_t at = 0;
    // Compares against the remaining bytes instead of adding at + n, which could wrap for a huge
    // n. With 10 bytes and at = 8, n = 2 fits and 3 does not.
    bool has(size_t n) const { return at <= data.size() && data.size() - at >= n; }
    unsigned byte(size_t k) const { return static_cast<unsigned char>(data[at + k]); }
    uint32_t u8(size_t k) const { return byte(k); }
    uint32_t u16(size_t k) const { return byte(k) | (byte(k + 1) << 8); }
    // The cast restores the sign: bytes FE FF read as 65534 unsigned and -2 here.
    int32_t i16(size_t k) const { return static_cast<int16_t>(u16(k)); }
    uint32_t u32(size_t k) const { return u16(k) | (u16(k + 2) << 16); }
};

}  // namespace

const BitmapFont* BitmapFont::get(const std::string& file) {
    // The pages' cache must outlive the fonts that hold its textures.
    TextureCache::getInstance();
    static std::map<std::string, std::unique_ptr<BitmapFont>> fonts;  // null: did not load
    static std::set<std::string> missing;
    const FileLocator& locator = Engine::getInstance().getFileLocator();
    const std::string path = locator.fullPathForFilename(file);
    if (path.empty()) {
        // The set limits the log to one line per name. The lookup itself is repeated on each call,
        // so a file that appears later can still load.
        if (missing.insert(file).second)
            ENG_LOGW(kAssetLogTag, "missing font: %s", file.c_str());
        return nullptr;
    }
    // Keyed by resolved path, so different names for one file share a font. A null entry means an
    // earlier failure and is returned without another read or log line.
    auto found = fonts.find(path);
    if (found != fonts.end())
        return found->second.get();
    // The null slot is made before loading, so every failure below leaves it behind as the record
    // that this path is broken.
    std::unique_ptr<BitmapFont>& slot = fonts[path];
    const std::optional<std::string> data = locator.readFile(path);
    auto font = std::make_unique<BitmapFont>();
    std::string why = "unreadable";
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    // The order matters: parse fills the page names that loadPages needs. The preset reason stands
    // when the file itself cannot be read.
    if (!data || !font->parse(*data, &why) || !font->loadPages(folder, &why)) {
        ENG_LOGW(kAssetLogTag, "broken font: %s (%s)", path.c_str(), why.c_str());
        return nullptr;
    }
    slot = std::move(font);
    return slot.get();
}

// Clears the old tables first, but a failure can leave them partly filled, so drop the object
// then, as get does.
bool BitmapFont::parse(const std::string& data, std::string* why) {
    lineHeight_ = base_ = pageCount_ = 0;
    pageFiles_.clear();
    glyphs_.clear();
    kerning_.clear();
    // Asking for four bytes lets parseBinary read the version byte unchecked. A bare "BMF" goes to
    // the text parser and fails there for lack of a common line.
    const bool binary = data.size() >= 4 && data.compare(0, 3, "BMF") == 0;
    if (!(binary ? parseBinary(data, why) : parseText(data, why)))
        return false;
    return check(why);
}

// Handles one record per line. Unknown tags are skipped, and a repeated char or kerning pair
// replaces the earlier one.
bool BitmapFont::parseText(const std::string& data, std::string* why) {
    std::istringstream in(data);
    std::string line;
    bool common = false;
    while (std::getline(in, line)) {
        std::string tag;
        const auto fields = fieldsOf(line, &tag);
        long v[10] = {};
        if (tag == "common") {
            if (!toInt(fields, "lineHeight", 1, 65535, &v[0]) ||
                !toInt(fields, "base", 0, 65535, &v[1]) ||
                !toInt(fields, "pages", 1, kMaxPages, &v[2])) {
                *why = "bad common line";
                return false;
            }
            lineHeight_ = static_cast<int>(v[0]);
            base_ = static_cast<int>(v[1]);
            pageCount_ = static_cast<int>(v[2]);
            // Slots start empty, so a page that no line names keeps "" and is refused later by
            // check.
            pageFiles_.assign(static_cast<size_t>(pageCount_), "");
            common = true;
        } else if (tag == "page") {
            auto file = fields.find("file");
            // `common` is tested first because the page count and the slots exist only after that
            // line. With 2 pages, ids 0 and 1 pass.
            if (!common || !toInt(fields, "id", 0, pageCount_ - 1, &v[0]) || file == fields.end()) {
                *why = "bad page line";
                return false;
            }
            pageFiles_[static_cast<size_t>(v[0])] = file->second;
        } else if (tag == "char") {
            // The page is held only to the general limit here, since char lines may come before
            // the common line; check compares it with the real count.
            if (!toInt(fields, "id", 0, 0x10FFFF, &v[0]) || !toInt(fields, "x", 0, 65535, &v[1]) ||
                !toInt(fields, "y", 0, 65535, &v[2]) || !toInt(fields, "width", 0, 65535, &v[3]) ||
                !toInt(fields, "height", 0, 65535, &v[4]) ||
                !toInt(fields, "xoffset", -32768, 32767, &v[5]) ||
                !toInt(fields, "yoffset", -32768, 32767, &v[6]) ||
                !toInt(fields, "xadvance", -32768, 32767, &v[7]) ||
                !toInt(fields, "page", 0, kMaxPages - 1, &v[8]) || glyphs_.size() >= kMaxGlyphs) {
                *why = "bad char line";
                return false;
            }
            glyphs_[static_cast<char32_t>(v[0])] =
                BitmapGlyph{static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                            static_cast<int>(v[4]), static_cast<int>(v[5]), static_cast<int>(v[6]),
                            static_cast<int>(v[7]), static_cast<int>(v[8])};
        } else if (tag == "kerning") {
            if (!toInt(fields, "first", 0, 0x10FFFF, &v[0]) ||
                !toInt(fields, "second", 0, 0x10FFFF, &v[1]) ||
                !toInt(fields, "amount", -32768, 32767, &v[2]) || kerning_.size() >= kMaxKerning) {
                *why = "bad kerning line";
                return false;
            }
            kerning_[pairKey(static_cast<char32_t>(v[0]), static_cast<char32_t>(v[1]))] =
                static_cast<int>(v[2]);
        }
    }
    if (!common) {
        *why = "no common line";
        return false;
    }
    return true;
}

bool BitmapFont::parseBinary(const std::string& data, std::string* why) {
    Reader r{data};
    if (r.byte(3) != 3) {
        *why = "binary version " + std::to_string(r.byte(3)) + " (3 is read)";
        return false;
    }
    r.at = 4;
    bool common = false;
    bool pages = false;
    // After the four header bytes come blocks, each with a type byte, a 32-bit size and that many
    // bytes of content.
    while (r.at < data.size()) {
        if (!r.has(5)) {
            *why = "cut block header";
            return false;
        }
        const unsigned type = r.byte(0);
        const uint32_t size = r.u32(1);
        r.at += 5;
        // Checked before any content is read; the record loops below rely on it to stay inside the
        // data.
        if (!r.has(size)) {
            *why = "cut block " + std::to_string(type);
            return false;
        }
        Reader block{data, r.at};
        if (type == 2) {
            if (size < 15 || block.u16(0) == 0 || block.u16(8) == 0 || block.u16(8) > kMaxPages) {
                *why = "bad common block";
                return false;
            }
            lineHeight_ = static_cast<int>(block.u16(0));
            base_ = static_cast<int>(block.u16(2));
            pageCount_ = static_cast<int>(block.u16(8));
            common = true;
        } else if (type == 3) {
            // Nul-terminated names of one length.
            if (!common) {
                *why = "pages before the common block";
                return false;
            }
            pageFiles_.clear();
            size_t at = r.at;
            const size_t end = r.at + size;
            while (at < end) {
                // The search ends at the block's edge, so a name cannot run into the next block.
                // Each name is cut at its own terminator: "a.png" and "b.png" fill 12 bytes.
                const void* nul = std::memchr(data.data() + at, '\0', end - at);
                if (!nul) {
                    *why = "unterminated page name";
                    return false;
                }
                const size_t stop =
                    static_cast<size_t>(static_cast<const char*>(nul) - data.data());
                pageFiles_.push_back(data.substr(at, stop - at));
                at = stop + 1;
            }
            pages = true;
        } else if (type == 4) {
            // Records are 20 bytes with no count stored, so the size must divide evenly: 40 bytes
            // are two glyphs, 45 are refused.
            if (size % 20 != 0 || size / 20 > kMaxGlyphs) {
                *why = "bad chars block";
                return false;
            }
            for (size_t k = 0; k < size; k += 20) {
                const uint32_t id = block.u32(k);
                if (id > 0x10FFFF) {
                    *why = "bad char id";
                    return false;
                }
                glyphs_[static_cast<char32_t>(id)] = BitmapGlyph{
                    static_cast<int>(block.u16(k + 4)),  static_cast<int>(block.u16(k + 6)),
                    static_cast<int>(block.u16(k + 8)),  static_cast<int>(block.u16(k + 10)),
                    static_cast<int>(block.i16(k + 12)), static_cast<int>(block.i16(k + 14)),
                    static_cast<int>(block.i16(k + 16)), static_cast<int>(block.u8(k + 18))};
            }
        } else if (type == 5) {
            if (size % 10 != 0 || size / 10 > kMaxKerning) {
                *why = "bad kerning block";
                return false;
            }
            for (size_t k = 0; k < size; k += 10)
                kerning_[pairKey(block.u32(k), block.u32(k + 4))] = block.i16(k + 8);
        }
        // Moves on by the declared size whatever the branch consumed, which is also how unknown
        // block types are skipped.
        r.at += size;
    }
    // Only these two blocks are required; a font without glyphs or kerning is accepted.
    if (!common || !pages) {
        *why = "no common or pages block";
        return false;
    }
    return true;
}

// Holds the rules that need the complete file, so it runs after either parser. Once it passes,
// each glyph's page is a valid index into the page names.
bool BitmapFont::check(std::string* why) const {
    if (static_cast<int>(pageFiles_.size()) != pageCount_) {
        *why = "page count differs from the pages named";
        return false;
    }
    for (const std::string& file : pageFiles_) {
        if (!safePageName(file)) {
            *why = "bad page name \"" + file + "\"";
            return false;
        }
    }
    for (const auto& [id, g] : glyphs_) {
        if (g.page >= pageCount_) {
            *why = "char " + std::to_string(id) + " on a missing page";
            return false;
        }
    }
    return true;
}

bool BitmapFont::loadPages(const std::string& folder, std::string* why) {
    const FileLocator& locator = Engine::getInstance().getFileLocator();
    pages_.clear();
    for (const std::string& file : pageFiles_) {
        const std::string path = folder + file;
        // Looked up first so that a missing page and an unreadable one get different reasons.
        if (locator.fullPathForFilename(path).empty()) {
            *why = "missing page " + file;
            return false;
        }
        Texture* texture = TextureCache::getInstance().addImage(path);
        // An unreadable picture comes back as a 1 x 1 stand-in that is never cached.
        if (!texture || !TextureCache::getInstance().getTextureForKey(path)) {
            *why = "unreadable page " + file;
            return false;
        }
        // Pages are added in the order of their names, so a glyph's page number indexes this list
        // directly.
        pages_.emplace_back(texture);
    }
    return true;
}

// The pointer goes into the map and stays valid until the font is parsed again; null means the
// font lacks the character.
const BitmapGlyph* BitmapFont::glyph(char32_t codePoint) const {
    auto found = glyphs_.find(codePoint);
    return found == glyphs_.end() ? nullptr : &found->second;
}

int BitmapFont::kerning(char32_t first, char32_t second) const {
    auto found = kerning_.find(pairKey(first, second));
    return found == kerning_.end() ? 0 : found->second;
}

// Null for an index out of range, and for a font that was parsed but whose pages were not loaded.
Texture* BitmapFont::page(int index) const {
    return index >= 0 && static_cast<size_t>(index) < pages_.size() ? pages_[index].get() : nullptr;
}

}  // namespace eng
