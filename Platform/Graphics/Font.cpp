/*
 * Resolves font names and sizes to shared, immutable-looking Font objects and lets the process add
 * fonts of its own. Font::named asks the registry's caches first, then resolve, which tries
 * registered faces, the substitution table and the installed fonts in that order. A Font builds
 * its pango description and its metrics on first use, each under a once flag, so creating one is
 * cheap. The registry behind one mutex is the shared state; registering a font updates its names,
 * empties both caches and then raises the generation number.
 */
#include "Platform/Graphics/Font.h"

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/detail/FontConfiguration.h"
#include "Platform/Graphics/detail/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gfx {

namespace {

using Face = Font::Face;

// The name is matched exactly, case included. The list of families must not be empty, since
// pangoDescription takes its last element when none of them is installed.
struct TableEntry {
    const char* name;
    const char* familyName;
    int weight;
    bool italic;
    int stretch;
    // Installed families in order of preference; the last resort is always DejaVu.
    std::vector<const char*> families;
};

// Helvetica-like names draw in Nimbus Sans, Avenir-like ones in TeX Gyre Adventor, condensed ones
// in a condensed grotesque. Weights without a face of their own fall to the nearest face.
const std::vector<TableEntry>& nameTable() {
    // Pointers to these entries are handed out by tableEntryNamed and stay valid because the
    // vector is neither changed nor freed.
    static const auto& table = *new std::vector<TableEntry>{
        // never destroyed, as the registry of fonts
        {"HelveticaNeue", "Helvetica Neue", 400, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"HelveticaNeue-Light", "Helvetica Neue", 300, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"HelveticaNeue-Medium", "Helvetica Neue", 500, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"HelveticaNeue-Bold", "Helvetica Neue", 700, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"Helvetica", "Helvetica", 400, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"Helvetica-Bold", "Helvetica", 700, false, 100, {"Nimbus Sans", "TeX Gyre Heros", "DejaVu Sans"}},
        {"Avenir Book", "Avenir", 400, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"Avenir-Book", "Avenir", 400, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"Avenir-Medium", "Avenir", 500, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"Avenir-Heavy", "Avenir", 800, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"AvenirNext-Regular", "Avenir Next", 400, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"AvenirNext-Medium", "Avenir Next", 500, false, 100, {"TeX Gyre Adventor", "URW Gothic", "DejaVu Sans"}},
        {"AvenirNextCondensed-Regular",
         "Avenir Next Condensed",
         400,
         false,
         75,
         {"Nimbus Sans Narrow", "TeX Gyre Heros Cn", "DejaVu Sans"}},
    };
    return table;
}

// Takes the first value of the property, or an empty string when there is none. The text
// fontconfig returns belongs to the pattern, so it is copied here and outlives FcPatternDestroy.
std::string patternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value) {
        return reinterpret_cast<const char*>(value);
    }
    return {};
}

// A property that is missing or is not a plain number leaves the default: weight 400, upright,
// stretch 100.
Face faceFromPattern(FcPattern* pattern) {
    Face face;
    face.family = patternString(pattern, FC_FAMILY);
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        // Fontconfig counts weights on its own scale, so they are converted to the one the table
        // uses: FC_WEIGHT_BOLD, 200, becomes 700.
        face.weight = FcWeightToOpenType(weight);
    }
    int slant = FC_SLANT_ROMAN;
    // Oblique counts as italic too. Below, the width needs no conversion, as fontconfig already
    // gives it in percent of normal.
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch) face.italic = slant != FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
    if (FcPatternGetInteger(pattern, FC_WIDTH, 0, &width) == FcResultMatch) face.stretch = width;
    return face;
}

// The text engine draws only outline formats; Type 1 copies of the same families are skipped.
bool drawableFormat(FcPattern* pattern) {
    std::string format = patternString(pattern, FC_FONTFORMAT);
    return format == "TrueType" || format == "CFF";
}

// The first installed face whose `object` (family or PostScript name) is the name; for a family,
// its most regular face.
std::optional<Face> installedFace(const char* object, std::string_view name) {
    // Has to come before the listing, which reads the current configuration because it is passed a
    // null one.
    detail::awaitFontConfiguration();
    FcPattern* query = FcPatternCreate();
    // A string_view need not end in a null byte, which fontconfig expects, hence the copy.
    std::string value(name);
    FcPatternAddString(query, object, reinterpret_cast<const FcChar8*>(value.c_str()));
    // The listed patterns carry only the properties named here, so whatever faceFromPattern or
    // drawableFormat reads must be in this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, query, objects);
    std::optional<Face> best;
    int bestScore = 1 << 30;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            if (!drawableFormat(font)) continue;
            Face face = faceFromPattern(font);
            // Distance from an upright 400 at normal width; the lowest wins and a tie keeps the
            // face listed first. A condensed regular (75) scores 25 * 10 = 250 and beats a bold at
            // 300, while an italic regular scores 1000 and loses to both.
            int score = std::abs(face.weight - 400) + (face.italic ? 1000 : 0) + std::abs(face.stretch - 100) * 10;
            if (score < bestScore) {
                bestScore = score;
                best = face;
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(query);
    return best;
}

// Remembers a no as well as a yes, so a missing family is searched for once. The lock is held
// during the search, so that threads asking together do not repeat it.
bool familyInstalled(const char* family) {
    static std::mutex mutex;
    static auto& known = *new std::map<std::string, bool>;  // never destroyed: threads read it while the process quits
    std::lock_guard lock(mutex);
    auto it = known.find(family);
    if (it != known.end()) return it->second;
    bool installed = installedFace(FC_FAMILY, family).has_value();
    known[family] = installed;
    return installed;
}

// The limits lie roughly midway between fontconfig's named widths, so an odd value goes to its
// nearest neighbour. The table's 75 is above 68 and not above 81, which gives condensed.
PangoStretch pangoStretch(int percent) {
    if (percent <= 56) return PANGO_STRETCH_ULTRA_CONDENSED;
    if (percent <= 68) return PANGO_STRETCH_EXTRA_CONDENSED;
    if (percent <= 81) return PANGO_STRETCH_CONDENSED;
    if (percent <= 93) return PANGO_STRETCH_SEMI_CONDENSED;
    if (percent <= 106) return PANGO_STRETCH_NORMAL;
    if (percent <= 118) return PANGO_STRETCH_SEMI_EXPANDED;
    if (percent <= 137) return PANGO_STRETCH_EXPANDED;
    if (percent <= 175) return PANGO_STRETCH_EXTRA_EXPANDED;
    return PANGO_STRETCH_ULTRA_EXPANDED;
}

// The two families can differ: familyName is what the Font reports, such as "Helvetica Neue", and
// face.family is what draws it, such as "Nimbus Sans".
struct Resolved {
    std::string familyName;
    Face face;
};

// Process-wide font state: the registered names, the resolved names and the font objects.
struct Registry {
    // Guards the other members. It is not recursive, so code holding it must not call Font::named.
    // familyInstalled takes its own mutex while this one is held, so the order is this one first.
    std::mutex mutex;
    std::unordered_map<std::string, Resolved> registered;               // lowered family or PostScript name
    // An entry without a value records that the name answers nothing, which is different from a
    // name not asked for yet.
    std::unordered_map<std::string, std::optional<Resolved>> resolved;  // by the name as asked
    // Holds a strong reference, so a font stays alive here until a registration clears the map.
    std::map<std::pair<std::string, double>, FontPtr> fonts;
    std::map<std::pair<std::size_t, std::size_t>, RegisteredFont>
        registeredData;                // by hash and size: bytes register once
    std::vector<int> keptDescriptors;  // memory files the fonts are read from
    std::string systemRegular = "HelveticaNeue";
    std::string systemBold = "HelveticaNeue-Bold";
};

Registry& registry() {
    static Registry* r = new Registry;  // lives to the end of the process, fonts may be used at exit
    return *r;
}

// Atomic so that fontGeneration can read it without the registry's mutex.
std::atomic<std::uint64_t> generation{1};

// Compares exactly, unlike the lookup of registered names: "helveticaneue" finds no entry here.
const TableEntry* tableEntryNamed(std::string_view name) {
    for (const TableEntry& entry : nameTable()) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

// The first of the entry's families that is installed.
std::optional<Face> installedFaceOf(const TableEntry& entry) {
    for (const char* family : entry.families) {
        // Weight, slant and stretch come from the entry, not from an installed face. With only URW
        // Gothic present, "Avenir-Heavy" gives URW Gothic at 800, and the text engine has to find
        // the nearest face.
        if (familyInstalled(family)) return Face{family, entry.weight, entry.italic, entry.stretch};
    }
    return std::nullopt;
}

// Registered names are stored in lower case, so the name is lowered before the lookup. The caller
// holds r.mutex, as it does for resolve.
bool isRegistered(std::string_view name, Registry& r) { return r.registered.count(base::asciiLowercase(name)) != 0; }

std::optional<Resolved> resolve(std::string_view name, Registry& r) {
    // A face the process registered under the name is the real thing; the table only substitutes.
    auto it = r.registered.find(base::asciiLowercase(name));
    if (it != r.registered.end()) return it->second;
    if (const TableEntry* entry = tableEntryNamed(name)) {
        if (auto face = installedFaceOf(*entry)) return Resolved{entry->familyName, *face};
        // A table name stops here even when none of its families is installed; it is not tried as
        // an installed font's own name.
        return std::nullopt;
    }
    // The PostScript name goes first because it names a particular face, while a family name can
    // only be answered with its most regular one.
    if (auto face = installedFace(FC_POSTSCRIPT_NAME, name)) return Resolved{face->family, *face};
    if (auto face = installedFace(FC_FAMILY, name)) return Resolved{face->family, *face};
    return std::nullopt;
}

// Reads the names from the first face in the file, adds the file to fontconfig, then publishes the
// names. Reading comes first so that a file that is no font fails before anything has changed. The
// caller must not hold the registry's mutex, which is taken here.
std::optional<RegisteredFont> registerPath(const std::string& path, base::ErrorPtr* error) {
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!pattern) {
        if (error) {
            *error = std::make_shared<base::Error>(
                FontErrorDomain, 1,
                base::Value{{base::LocalizedDescriptionKey, "The data is not a font that can be loaded."}});
        }
        return std::nullopt;
    }
    Face face = faceFromPattern(pattern);
    RegisteredFont result{face.family, patternString(pattern, FC_POSTSCRIPT_NAME)};
    FcPatternDestroy(pattern);
    // The file is added to the current configuration, so this has to come first. It is done before
    // locking, so that a wait here does not block other users of the registry.
    detail::awaitFontConfiguration();
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
        if (error) {
            *error = std::make_shared<base::Error>(
                FontErrorDomain, 2, base::Value{{base::LocalizedDescriptionKey, "The font could not be registered."}});
        }
        return std::nullopt;
    }
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        Resolved resolved{face.family, face};
        // Both names lead to the same face, and registering a name again replaces the earlier
        // face. An empty PostScript name is left out, or it would become a key of its own.
        r.registered[base::asciiLowercase(result.familyName)] = resolved;
        if (!result.postScriptName.empty()) r.registered[base::asciiLowercase(result.postScriptName)] = resolved;
        // Names may resolve differently now: those that answered none, and those the new face
        // takes over from a substitute.
        r.resolved.clear();
        // Fonts already handed out live on through their shared pointers and keep their old face;
        // only later calls to named build new ones.
        r.fonts.clear();
    }
    // Raised after the names are in place, so code that sees the new number also finds the new
    // names.
    generation.fetch_add(1);
    return result;
}

}  // namespace

std::uint64_t fontGeneration() { return generation.load(); }

void loadFontsAhead() { detail::startLoadingFontConfiguration(); }

// The face may be left out only when fontName is in the name table, because pangoDescription uses
// the table entry without checking it.
Font::Font(std::string fontName, std::string familyName, std::optional<Face> face, double pointSize)
    : fontName_(std::move(fontName)),
      familyName_(std::move(familyName)),
      pointSize_(pointSize),
      face_(std::move(face)) {}

// The description is still null for a font that was never measured or drawn.
Font::~Font() {
    if (description_) pango_font_description_free(description_);
}

// Builds the description once, even when several threads ask together. The Font owns it, so the
// pointer is good only as long as the Font is.
const PangoFontDescription* Font::pangoDescription() const {
    std::call_once(describedOnce_, [this] {
        if (!face_) {
            const TableEntry* entry = tableEntryNamed(fontName_);
            // Only named leaves the face out, and only after finding the entry. The search for
            // installed families that it put off happens here.
            face_ = installedFaceOf(*entry);
            // None of its families is installed: the last resort's name, for pango to substitute.
            if (!face_) face_ = Face{entry->families.back(), entry->weight, entry->italic, entry->stretch};
        }
        description_ = pango_font_description_new();
        pango_font_description_set_family(description_, face_->family.c_str());
        // Pango's weights run from 100 to 1000, and a font file may claim a value outside that.
        pango_font_description_set_weight(description_, static_cast<PangoWeight>(std::clamp(face_->weight, 100, 1000)));
        pango_font_description_set_style(description_, face_->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_stretch(description_, pangoStretch(face_->stretch));
        // An absolute size is not scaled by the screen's resolution: 12 points become 12 * 1024 =
        // 12288 pango units, which is 12 units of layout. A plain size of 12 would come out as 16
        // at 96 dpi.
        pango_font_description_set_absolute_size(description_, pointSize_ * PANGO_SCALE);
    });
    return description_;
}

// Looks in the font cache, then in the resolved names, and only then searches. The lock is held
// throughout, so two threads asking for the same name and size get the same object.
FontPtr Font::named(std::string_view name, double pointSize) {
    // Written as a negated comparison so that NaN fails it too; as part of a map key, NaN would
    // break the ordering. Zero is allowed.
    if (name.empty() || !(pointSize >= 0) || !std::isfinite(pointSize)) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::string key(name);
    auto cached = r.fonts.find({key, pointSize});
    if (cached != r.fonts.end()) return cached->second;
    auto known = r.resolved.find(key);
    std::optional<Resolved> resolved;
    if (known != r.resolved.end()) {
        resolved = known->second;
    } else if (const TableEntry* entry = tableEntryNamed(key);
               entry && !isRegistered(key, r) && detail::isLoadingFontConfiguration()) {
        // While the configuration loads, a table name gets a font without a face, so the caller
        // need not wait. Registered names are excluded, as their face is known and comes before
        // the table. Nothing goes into r.resolved, so another size asked for later is resolved in
        // full.
        FontPtr font(new Font(key, entry->familyName, std::nullopt, pointSize));
        r.fonts[{key, pointSize}] = font;
        return font;
    } else {
        resolved = resolve(name, r);
        // Stored even when empty, so an unknown name costs one search until the next registration.
        r.resolved[key] = resolved;
    }
    if (!resolved) return nullptr;
    FontPtr font(new Font(key, resolved->familyName, resolved->face, pointSize));
    r.fonts[{key, pointSize}] = font;
    return font;
}

FontPtr Font::systemFont(double pointSize) {
    std::string name;
    {
        // The name is copied in a scope of its own because named locks the same mutex; calling it
        // with the lock held would deadlock.
        std::lock_guard lock(registry().mutex);
        name = registry().systemRegular;
    }
    return named(name, pointSize);
}

FontPtr Font::boldSystemFont(double pointSize) {
    std::string name;
    {
        std::lock_guard lock(registry().mutex);
        name = registry().systemBold;
    }
    return named(name, pointSize);
}

// The caches can stay, since they are keyed by real font names. Fonts obtained earlier keep the
// name and face they had.
void Font::setSystemFontNames(std::string regular, std::string bold) {
    std::lock_guard lock(registry().mutex);
    registry().systemRegular = std::move(regular);
    registry().systemBold = std::move(bold);
}

// Looks the name up again, so after a registration the result may have another face than this
// font, or be null.
FontPtr Font::withSize(double pointSize) const { return named(fontName_, pointSize); }

std::string Font::faceFamily() const {
    PangoFont* font = detail::TextEngine::current().loadFont(pangoDescription());
    if (!font) return {};
    PangoFontDescription* described = pango_font_describe(font);
    // Copied before the description is freed, because the text belongs to it.
    std::string family =
        pango_font_description_get_family(described) ? pango_font_description_get_family(described) : "";
    pango_font_description_free(described);
    g_object_unref(font);
    return family;
}

void Font::loadMetrics() const {
    std::call_once(metricsOnce_, [this] {
        PangoFont* font = detail::TextEngine::current().loadFont(pangoDescription());
        // Both metrics then stay 0, and the once flag counts this as done, so later calls do not
        // try again.
        if (!font) return;
        PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
        // Pango reports both as positive numbers in 1/1024 units. An ascent of 11264 becomes 11
        // and a descent of 3072 becomes -3, so lineHeight is 11 - (-3) = 14.
        ascender_ = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        descender_ = -static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        g_object_unref(font);
    });
}

double Font::ascender() const {
    loadMetrics();
    return ascender_;
}

double Font::descender() const {
    loadMetrics();
    return descender_;
}

double Font::lineHeight() const {
    loadMetrics();
    return ascender_ - descender_;
}

std::string Font::description() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%gpt", pointSize_);
    return "<" + className() + ": " + fontName_ + "> font-family: \"" + familyName_ + "\"; font-size: " + buffer;
}

// Unlike registerFontData, this does not recognise a file given before: each successful call
// clears the caches and raises the generation.
std::optional<RegisteredFont> registerFontFile(const std::string& path, base::ErrorPtr* error) {
    return registerPath(path, error);
}

// Copies the bytes into a memory file and registers that by path, so the caller may release the
// data afterwards.
std::optional<RegisteredFont> registerFontData(std::span<const std::uint8_t> data, base::ErrorPtr* error) {
    std::pair<std::size_t, std::size_t> hash{
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())),
        data.size()};
    {
        // Released before registerPath, which takes the same mutex.
        std::lock_guard lock(registry().mutex);
        auto it = registry().registeredData.find(hash);
        if (it != registry().registeredData.end()) return it->second;
    }
    // The font stays readable by path for the life of the process from an anonymous memory file,
    // leaving nothing on disk.
    int fd = memfd_create("registered-font", MFD_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::make_shared<base::Error>(base::POSIXErrorDomain, errno);
        return std::nullopt;
    }
    std::size_t written = 0;
    // A write may take only part of the data, so each round goes on from where the last one
    // stopped.
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            // errno is read before the close, which could overwrite it.
            if (error) *error = std::make_shared<base::Error>(base::POSIXErrorDomain, errno);
            ::close(fd);
            return std::nullopt;
        }
        written += static_cast<std::size_t>(n);
    }
    // This path works only inside this process and only while the descriptor is open, so closing
    // it after success would take the file away from under the font.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    auto result = registerPath(path, error);
    if (!result) {
        ::close(fd);
        return std::nullopt;
    }
    std::lock_guard lock(registry().mutex);
    registry().keptDescriptors.push_back(fd);
    // Recorded only on success, so data that failed is tried afresh the next time.
    registry().registeredData[hash] = *result;
    return result;
}

}  // namespace gfx
