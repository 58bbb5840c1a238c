// Compiles a layout file's text (docs/layout-format.md) into its description. Every key is checked
// and converted here, once per file, so a broken file fails before any widget is made, with a
// reason that names the file and the widget's path. The first problem found is the one reported.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "LayoutDesc.h"

namespace eng::ui::layout_detail {

namespace {

using json = nlohmann::json;

// The newest 'version' compileFile accepts. Files from 1 up to this number are read, and a higher
// one is refused by name rather than failing later on some key this reader doesn't know.
constexpr int kFormatVersion = 1;
// Bounds the recursion of compileWidget. The root counts as depth 0, so a widget 100 levels
// beneath it still compiles and one at depth 101 is refused.
constexpr int kMaxDepth = 100;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Ties the spelling used in a file to its Kind. compileWidget searches this table with an exact,
// case-sensitive match, so "button" is an unknown kind. A new kind needs an entry here and a case
// in readProps; without the case its own keys would not be read and its props would stay empty.
struct KindName {
    const char* name;
    Kind kind;
};
constexpr KindName kKinds[] = {
    {"Panel", Kind::Panel},           {"ImageView", Kind::ImageView},   {"Button", Kind::Button},
    {"Label", Kind::Label},           {"LabelAtlas", Kind::LabelAtlas}, {"LabelBMFont", Kind::LabelBMFont},
    {"CheckBox", Kind::CheckBox},     {"LoadingBar", Kind::LoadingBar}, {"Slider", Kind::Slider},
    {"ScrollView", Kind::ScrollView}, {"ListView", Kind::ListView},     {"PageView", Kind::PageView},
    {"TextField", Kind::TextField},   {"RichText", Kind::RichText},     {"Node", Kind::Node},
};

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Converts a JSON number to int without rounding or clamping: 3 and 3.0 both give 3, while 3.5 and
// the string "3" give nothing. An empty result carries no reason, so the caller words the error.
// hi must not be negative, because it is cast to an unsigned type below.
std::optional<int> wholeNumber(const json& v, int lo, int hi) {
    // This test has to come before is_number_integer, which is also true for unsigned values. The
    // parser stores a number without a minus sign as uint64_t, and 18446744073709551615 read as
    // int64_t would turn into -1 and could pass for a valid number.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < lo || i > hi) return std::nullopt;
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {  // some exporters write 3.0
        // The range is tested on the double, before the cast, since converting a double that
        // doesn't fit an int is undefined behaviour.
        double d = v.get<double>();
        if (d != std::floor(d) || d < lo || d > hi) return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

// [r, g, b] or "#RRGGBB"; with alpha also [r, g, b, a] and "#RRGGBBAA".
std::optional<Color4B> parseColor(const json& v, bool alpha) {
    // Alpha starts at 255, so a colour written with three channels comes out opaque.
    uint8_t ch[4] = {0, 0, 0, 255};
    if (v.is_array()) {
        size_t n = v.size();
        if (n != 3 && !(alpha && n == 4)) return std::nullopt;
        for (size_t i = 0; i < n; ++i) {
            // Going through wholeNumber means 255.0 is accepted as a channel, while 256, -1 and
            // 0.5 each make the whole colour invalid.
            auto c = wholeNumber(v[i], 0, 255);
            if (!c) return std::nullopt;
            ch[i] = static_cast<uint8_t>(*c);
        }
    } else if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // The length alone decides the channel count: 7 characters give 3, 9 give 4 if alpha is
        // allowed, and other lengths give 0, which is refused. The length is settled before s[0]
        // is read, so an empty string is never indexed.
        size_t n = s.size() == 7 ? 3 : (alpha && s.size() == 9 ? 4 : 0);
        if (n == 0 || s[0] != '#') return std::nullopt;
        for (size_t i = 0; i < n; ++i) {
            int value = 0;
            // Channel i takes the two digits at 1 + 2i and 2 + 2i, after the '#'. In "#FF8000"
            // channel 1 reads positions 3 and 4, '8' then '0', giving 8 * 16 + 0 = 128.
            for (size_t k = 1 + 2 * i; k < 3 + 2 * i; ++k) {
                char c = s[k];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
                if (d < 0) return std::nullopt;
                value = value * 16 + d;
            }
            ch[i] = static_cast<uint8_t>(value);
        }
    } else {
        return std::nullopt;
    }
    return Color4B(ch[0], ch[1], ch[2], ch[3]);
}

template <class T>
using Opt = ErrorOr<std::optional<T>>;

// Typed access to one JSON object (a widget, or a part of one) whose failures name the file and
// the widget. A key set to null counts as absent.
class Fields {
public:
    // The object, file name and path are kept as references, so they must outlive this Fields;
    // only the prefix is owned. The prefix is what error messages put before a key, and stays
    // empty for the widget's own object.
    Fields(const json& j, const std::string& file, const std::string& path, std::string prefix = "")
        : _j(j), _file(file), _path(path), _prefix(std::move(prefix)) {}

    // The call has to be qualified as eng::fail, because inside the class the plain name finds
    // this member instead.
    Error fail(const std::string& message) const {
        return eng::fail(_file + ": widget " + inQuotes(_path) + ": " + message);
    }
    Error badType(const std::string& key, const char* what) const {
        return fail(inQuotes(_prefix + key) + " must be " + what);
    }

    // The one place where null is folded into absent, so the typed readers below inherit that
    // rule. The pointer leads into the JSON document, not into this Fields, so it stays valid
    // after a temporary Fields is gone, for as long as the document lives unchanged.
    const json* get(const char* key) const {
        auto it = _j.find(key);
        if (it == _j.end() || it->is_null()) return nullptr;
        return &*it;
    }
    // Opens a nested object under the same file and widget, growing the prefix so that errors show
    // the full key. Reading "size" through sub("outline", ...) reports 'outline.size', and nested
    // calls add up from left to right.
    Fields sub(const std::string& key, const json& j) const { return Fields(j, _file, _path, _prefix + key + "."); }

    // The pattern of the opt readers: an absent key is a success holding an empty optional, a
    // value of the wrong type is an error, and nothing is converted between types, so 1 or "true"
    // is not a bool. boolean, number, integer, string and choice build on them by filling in a
    // default.
    Opt<bool> optBool(const char* key) const {
        const json* v = get(key);
        if (!v) return std::optional<bool>();
        if (!v->is_boolean()) return badType(key, "true or false");
        return std::optional<bool>(v->get<bool>());
    }
    ErrorOr<bool> boolean(const char* key, bool def) const {
        ENG_TRY(auto v, optBool(key));
        return v.value_or(def);
    }

    Opt<float> optNumber(const char* key) const {
        const json* v = get(key);
        if (!v) return std::optional<float>();
        if (!v->is_number()) return badType(key, "a number");
        return std::optional<float>(v->get<float>());
    }
    ErrorOr<float> number(const char* key, float def) const {
        ENG_TRY(auto v, optNumber(key));
        return v.value_or(def);
    }

    // Here what is the wording of the error and has no effect on the check, so it must be kept in
    // step with lo and hi by hand.
    Opt<int> optInt(const char* key, int lo, int hi, const char* what) const {
        const json* v = get(key);
        if (!v) return std::optional<int>();
        std::optional<int> out = wholeNumber(*v, lo, hi);
        if (!out) return badType(key, what);
        return out;
    }
    ErrorOr<int> integer(const char* key, int def, int lo, int hi, const char* what) const {
        ENG_TRY(auto v, optInt(key, lo, hi, what));
        return v.value_or(def);
    }

    Opt<std::string> optString(const char* key) const {
        const json* v = get(key);
        if (!v) return std::optional<std::string>();
        if (!v->is_string()) return badType(key, "a string");
        return std::optional<std::string>(v->get<std::string>());
    }
    // With the default of "", a missing key and an empty string look the same to the caller.
    // Readers that must tell them apart use optString.
    ErrorOr<std::string> string(const char* key, const std::string& def = "") const {
        ENG_TRY(auto v, optString(key));
        return v.value_or(def);
    }

    Opt<Vec2> optPair(const char* key) const {
        const json* v = get(key);
        if (!v) return std::optional<Vec2>();
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            return badType(key, "an array of two numbers");
        return std::optional<Vec2>(Vec2((*v)[0].get<float>(), (*v)[1].get<float>()));
    }
    // Zero is allowed in either direction; only negative values are refused. The pair's own type
    // error is passed on as it is, so a size given as "10x20" is reported by optPair.
    Opt<Size> optSize(const char* key) const {
        ENG_TRY(auto p, optPair(key));
        if (!p) return std::optional<Size>();
        if (p->x < 0 || p->y < 0) return badType(key, "an array of two numbers, neither negative");
        return std::optional<Size>(Size(p->x, p->y));
    }
    Opt<Rect> optRect(const char* key) const {
        const json* v = get(key);
        if (!v) return std::optional<Rect>();
        bool ok = v->is_array() && v->size() == 4;
        // Having ok in the loop condition keeps the elements from being indexed when the value
        // isn't an array of four, and stops at the first element that isn't a number.
        for (size_t i = 0; ok && i < 4; ++i) ok = (*v)[i].is_number();
        if (!ok) return badType(key, "an array of four numbers");
        return std::optional<Rect>(
            Rect((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()));
    }

    // alpha decides both which forms are accepted and which forms the message lists, so an error
    // never suggests a form that would be refused.
    Opt<Color4B> optColor(const char* key, bool alpha) const {
        const json* v = get(key);
        if (!v) return std::optional<Color4B>();
        auto c = parseColor(*v, alpha);
        if (!c) {
            return badType(key, alpha ? "[r, g, b], [r, g, b, a], \"#RRGGBB\" or \"#RRGGBBAA\" (0 to 255 each)"
                                      : "[r, g, b] or \"#RRGGBB\" (0 to 255 each)");
        }
        return c;
    }
    // Asks for a colour without alpha, so "#RRGGBBAA" is an error here rather than having its last
    // two digits silently dropped.
    Opt<Color3B> optColor3(const char* key) const {
        ENG_TRY(auto c, optColor(key, false));
        if (!c) return std::optional<Color3B>();
        return std::optional<Color3B>(Color3B(c->r, c->g, c->b));
    }

    // Maps a string to an enum value through the caller's table, by exact match. A value that
    // isn't a string falls through to the same error as an unknown string, as the list of valid
    // words answers both.
    template <class E>
    Opt<E> optChoice(const char* key, std::initializer_list<std::pair<const char*, E>> choices) const {
        const json* v = get(key);
        if (!v) return std::optional<E>();
        if (v->is_string()) {
            const auto& s = v->get_ref<const std::string&>();
            for (const auto& [name, value] : choices)
                if (s == name) return std::optional<E>(value);
        }
        std::string list;
        size_t i = 0;
        for (const auto& c : choices) {
            // Joins the words the way a sentence would: three choices come out as "left", "center"
            // or "right", and two as "file" or "frame". The order is that of the caller's table.
            list += (i == 0 ? "" : (i + 1 == choices.size() ? " or " : ", "));
            list += "\"" + std::string(c.first) + "\"";
            ++i;
        }
        return fail(inQuotes(_prefix + key) + " must be " + list);
    }
    template <class E>
    ErrorOr<E> choice(const char* key, std::initializer_list<std::pair<const char*, E>> choices, E def) const {
        ENG_TRY(auto v, optChoice<E>(key, choices));
        return v.value_or(def);
    }

private:
    const json& _j;
    const std::string& _file;
    const std::string& _path;
    std::string _prefix;
};

// These keys sit directly in the widget's object, not in one of their own, so a widget has a
// single style however many pictures it names. A button's resType, for example, covers its normal,
// pressed and disabled pictures alike.
ErrorOr<PictureStyle> readPictureStyle(const Fields& f) {
    PictureStyle s;
    ENG_TRY(s.resType,
            f.choice<TextureResType>("resType", {{"file", TextureResType::Local}, {"frame", TextureResType::Plist}},
                                     TextureResType::Local));
    ENG_TRY(s.scale9, f.boolean("scale9", false));
    ENG_TRY(auto insets, f.optRect("capInsets"));
    s.capInsets = insets.value_or(Rect());
    return s;
}

// Shared by labels, button titles and text fields, and read from the widget's own keys. Nearly
// everything stays optional, so that an absent key is still recognisable as absent in the
// description instead of being replaced by a default here.
ErrorOr<TextStyle> readTextStyle(const Fields& f) {
    TextStyle t;
    ENG_TRY(t.text, f.optString("text"));
    ENG_TRY(t.font, f.optString("font"));
    ENG_TRY(t.fontSize, f.optNumber("fontSize"));
    // An absent size passes; only one that was given and is zero or negative is refused.
    if (t.fontSize && *t.fontSize <= 0) return f.badType("fontSize", "a number above 0");
    ENG_TRY(t.textColor, f.optColor("textColor", true));
    ENG_TRY(t.hAlign, f.optChoice<TextHAlignment>("hAlign", {{"left", TextHAlignment::Left},
                                                             {"center", TextHAlignment::Center},
                                                             {"right", TextHAlignment::Right}}));
    ENG_TRY(t.vAlign, f.optChoice<TextVAlignment>("vAlign", {{"top", TextVAlignment::Top},
                                                             {"center", TextVAlignment::Center},
                                                             {"bottom", TextVAlignment::Bottom}}));
    ENG_TRY(t.areaSize, f.optSize("areaSize"));
    if (const json* o = f.get("outline")) {
        if (!o->is_object()) return f.badType("outline", "an object");
        // The nested Fields makes errors read 'outline.color' or 'outline.size' instead of bare
        // names that could be taken for the widget's own keys.
        Fields of = f.sub("outline", *o);
        ENG_TRY(auto color, of.optColor("color", true));
        ENG_TRY(int size, of.integer("size", 1, 0, 64, "a whole number from 0 to 64"));
        // An empty object is enough for an outline: it gives opaque black at size 1. Size 0 leaves
        // the outline unset, as if the key were absent, though its colour has still been checked
        // by then.
        if (size > 0) t.outline = std::make_pair(color.value_or(Color4B(0, 0, 0, 255)), size);
    }
    if (const json* s = f.get("shadow")) {
        if (!s->is_object()) return f.badType("shadow", "an object");
        Fields sf = f.sub("shadow", *s);
        ENG_TRY(auto color, sf.optColor("color", true));
        ENG_TRY(auto offset, sf.optPair("offset"));
        // Unlike the outline, a shadow has no value that turns it off: if the object is present,
        // even empty, a shadow is set, by default opaque black at offset (2, -2).
        t.shadow = std::make_pair(color.value_or(Color4B(0, 0, 0, 255)), offset.value_or(Vec2(2, -2)));
    }
    return t;
}

ErrorOr<PanelProps> readPanel(const Fields& f) {
    PanelProps p;
    ENG_TRY(p.layoutType, f.choice<Layout::Type>("layoutType",
                                                 {{"absolute", Layout::Type::Absolute},
                                                  {"vertical", Layout::Type::Vertical},
                                                  {"horizontal", Layout::Type::Horizontal}},
                                                 Layout::Type::Absolute));
    ENG_TRY(p.color, f.optColor3("backgroundColor"));
    ENG_TRY(p.startColor, f.optColor3("backgroundStartColor"));
    ENG_TRY(p.endColor, f.optColor3("backgroundEndColor"));
    ENG_TRY(p.colorVector, f.optPair("backgroundColorVector"));
    ENG_TRY(auto opacity, f.optInt("backgroundOpacity", 0, 255, "a whole number from 0 to 255"));
    // When the key is absent the field keeps the value PanelProps gives it. The cast loses
    // nothing, as a number outside 0 to 255 has already been refused.
    if (opacity) p.colorOpacity = static_cast<uint8_t>(*opacity);
    // The default type depends on backgroundColor, so that key has to be read first. A panel with
    // only backgroundColor becomes Solid; one with only start and end colours stays None, so a
    // gradient must be asked for with "backgroundColorType": "gradient". A type that is given wins
    // over this default.
    auto defType = p.color ? Layout::BackGroundColorType::Solid : Layout::BackGroundColorType::None;
    ENG_TRY(p.colorType, f.choice<Layout::BackGroundColorType>("backgroundColorType",
                                                               {{"none", Layout::BackGroundColorType::None},
                                                                {"solid", Layout::BackGroundColorType::Solid},
                                                                {"gradient", Layout::BackGroundColorType::Gradient}},
                                                               defType));
    ENG_TRY(p.image, f.string("backgroundImage"));
    ENG_TRY(p.style, readPictureStyle(f));
    return p;
}

// A picture that isn't named becomes an empty string, without an error. The title comes from the
// same object through readTextStyle, so a button's caption is its "text" key, just as for a label.
ErrorOr<ButtonProps> readButton(const Fields& f) {
    ButtonProps p;
    ENG_TRY(p.normal, f.string("normal"));
    ENG_TRY(p.pressed, f.string("pressed"));
    ENG_TRY(p.disabled, f.string("disabled"));
    ENG_TRY(p.style, readPictureStyle(f));
    ENG_TRY(p.title, readTextStyle(f));
    // Both stay optional here, so the description still shows whether the file set them.
    ENG_TRY(p.pressedAction, f.optBool("pressedAction"));
    ENG_TRY(p.zoomScale, f.optNumber("zoomScale"));
    return p;
}

ErrorOr<AtlasProps> readAtlas(const Fields& f) {
    AtlasProps p;
    ENG_TRY(p.text, f.string("text"));
    ENG_TRY(p.charMap, f.string("charMap"));
    ENG_TRY(p.itemWidth, f.integer("itemWidth", 0, 0, kIntMax, "a whole number, not negative"));
    ENG_TRY(p.itemHeight, f.integer("itemHeight", 0, 0, kIntMax, "a whole number, not negative"));
    ENG_TRY(p.startChar, f.string("startChar", "0"));
    // A missing startChar has already become "0", so this catches a key that was given as an empty
    // string.
    if (p.startChar.empty()) return f.badType("startChar", "a string of one character");
    return p;
}

ErrorOr<BMFontProps> readBMFont(const Fields& f) {
    BMFontProps p;
    ENG_TRY(p.text, f.string("text"));
    ENG_TRY(p.fntFile, f.string("fntFile"));
    return p;
}

// All five pictures are optional and share the one style. Readers return at the first failure, so
// the order of the reads settles which of several problems in a widget is reported.
ErrorOr<CheckBoxProps> readCheckBox(const Fields& f) {
    CheckBoxProps p;
    ENG_TRY(p.normal, f.string("normal"));
    ENG_TRY(p.pressed, f.string("pressed"));
    ENG_TRY(p.disabled, f.string("disabled"));
    ENG_TRY(p.cross, f.string("cross"));
    ENG_TRY(p.crossDisabled, f.string("crossDisabled"));
    ENG_TRY(p.style, readPictureStyle(f));
    ENG_TRY(p.selected, f.boolean("selected", false));
    return p;
}

ErrorOr<LoadingBarProps> readLoadingBar(const Fields& f) {
    LoadingBarProps p;
    ENG_TRY(p.image, f.string("image"));
    ENG_TRY(p.style, readPictureStyle(f));
    ENG_TRY(p.percent, f.number("percent", 100));
    ENG_TRY(p.direction,
            f.choice<LoadingBar::Direction>(
                "direction", {{"left", LoadingBar::Direction::Left}, {"right", LoadingBar::Direction::Right}},
                LoadingBar::Direction::Left));
    return p;
}

// One style covers the bar, the progress bar and the three ball pictures.
ErrorOr<SliderProps> readSlider(const Fields& f) {
    SliderProps p;
    ENG_TRY(p.bar, f.string("bar"));
    ENG_TRY(p.progressBar, f.string("progressBar"));
    ENG_TRY(p.ballNormal, f.string("ballNormal"));
    ENG_TRY(p.ballPressed, f.string("ballPressed"));
    ENG_TRY(p.ballDisabled, f.string("ballDisabled"));
    ENG_TRY(p.style, readPictureStyle(f));
    ENG_TRY(p.maxPercent, f.integer("maxPercent", 100, 1, kIntMax, "a whole number above 0"));
    ENG_TRY(p.percent, f.integer("percent", 0, 0, kIntMax, "a whole number, not negative"));
    return p;
}

// Serves the three scrolling kinds, which share one props type but not the same keys. A PageView
// takes neither branch, so its direction, like the other fields set there, keeps the value
// ScrollProps starts with. bounce and inertia are read for all three.
ErrorOr<ScrollProps> readScroll(Kind kind, const Fields& f) {
    using D = ScrollView::Direction;
    ScrollProps p;
    if (kind == Kind::ScrollView) {
        ENG_TRY(p.direction,
                f.choice<D>(
                    "direction",
                    {{"none", D::None}, {"vertical", D::Vertical}, {"horizontal", D::Horizontal}, {"both", D::Both}},
                    D::Vertical));
        ENG_TRY(p.innerSize, f.optSize("innerSize"));
    } else if (kind == Kind::ListView) {
        // A list runs one way only, so "none" and "both", which a ScrollView accepts, are errors
        // here.
        ENG_TRY(p.direction,
                f.choice<D>("direction", {{"vertical", D::Vertical}, {"horizontal", D::Horizontal}}, D::Vertical));
        ENG_TRY(p.itemsMargin, f.number("itemsMargin", 0));
        ENG_TRY(p.itemsGravity, f.optChoice<ListView::Gravity>(
                                    "itemsGravity", {{"left", ListView::Gravity::Left},
                                                     {"right", ListView::Gravity::Right},
                                                     {"centerHorizontal", ListView::Gravity::CenterHorizontal},
                                                     {"top", ListView::Gravity::Top},
                                                     {"bottom", ListView::Gravity::Bottom},
                                                     {"centerVertical", ListView::Gravity::CenterVertical}}));
        ENG_TRY(p.image, f.string("backgroundImage"));
        ENG_TRY(p.style, readPictureStyle(f));
    }
    ENG_TRY(p.bounce, f.boolean("bounce", false));
    ENG_TRY(p.inertia, f.boolean("inertia", true));
    return p;
}

// textColor, from the shared text style, and placeholderColor are separate keys, and each may
// carry alpha. An absent placeholderColor stays unset rather than taking over textColor.
ErrorOr<TextFieldProps> readTextField(const Fields& f) {
    TextFieldProps p;
    ENG_TRY(p.text, readTextStyle(f));
    ENG_TRY(p.placeholder, f.optString("placeholder"));
    ENG_TRY(p.placeholderColor, f.optColor("placeholderColor", true));
    ENG_TRY(p.maxLength, f.integer("maxLength", 0, 0, kIntMax, "a whole number, not negative"));
    ENG_TRY(p.password, f.boolean("password", false));
    ENG_TRY(p.passwordChar, f.optString("passwordChar"));
    // An absent passwordChar is fine and stays unset, but one given as "" is refused, whether or
    // not password is on.
    if (p.passwordChar && p.passwordChar->empty()) return f.badType("passwordChar", "a string that is not empty");
    return p;
}

// Reads one entry of a rich text. The type comes first because it decides which key fills d.text.
// ef already carries a prefix such as "elements[2].", so an error names the entry as well as the
// key.
ErrorOr<RichElementDesc> readRichElement(const Fields& ef) {
    RichElementDesc d;
    ENG_TRY(d.type, ef.choice<RichElement::Type>("type",
                                                 {{"text", RichElement::Type::Text},
                                                  {"image", RichElement::Type::Image},
                                                  {"newline", RichElement::Type::NewLine}},
                                                 RichElement::Type::Text));
    ENG_TRY(d.tag, ef.integer("tag", 0, kIntMin, kIntMax, "a whole number"));
    ENG_TRY(auto color, ef.optColor3("color"));
    d.color = color.value_or(Color3B::WHITE);
    ENG_TRY(int opacity, ef.integer("opacity", 255, 0, 255, "a whole number from 0 to 255"));
    d.opacity = static_cast<uint8_t>(opacity);
    if (d.type == RichElement::Type::Image) {
        // For an image, d.text holds the picture's name rather than words to show, so code using
        // the description must look at the type first. The name is required, while an empty text
        // is accepted for the other types.
        ENG_TRY(d.text, ef.string("image"));
        if (d.text.empty()) return ef.badType("image", "the name of a picture");
    } else {
        ENG_TRY(d.text, ef.string("text"));
    }
    ENG_TRY(d.font, ef.string("font"));
    ENG_TRY(d.fontSize, ef.number("fontSize", Text::kDefaultFontSize));
    // Checked for every element type, so an image or a newline with a bad fontSize also fails the
    // file.
    if (d.fontSize <= 0) return ef.badType("fontSize", "a number above 0");
    return d;
}

ErrorOr<RichTextProps> readRichText(const Fields& f) {
    RichTextProps p;
    ENG_TRY(p.verticalSpace, f.number("verticalSpace", 0));
    if (const json* els = f.get("elements")) {
        if (!els->is_array()) return f.badType("elements", "an array");
        for (size_t i = 0; i < els->size(); ++i) {
            const json& e = (*els)[i];
            // The index counts from 0, so the third entry is reported as 'elements[2]'. sub copies
            // the key into its prefix, so this local string need not outlive the call.
            std::string key = "elements[" + std::to_string(i) + "]";
            if (!e.is_object()) return f.badType(key, "an object");
            ENG_TRY(auto element, readRichElement(f.sub(key, e)));
            p.elements.push_back(std::move(element));
        }
    }
    return p;
}

// The kind's own keys.
ErrorOr<Props> readProps(Kind kind, const Fields& f) {
    // Each reader's value becomes the variant's alternative.
    auto wrap = [](auto r) -> ErrorOr<Props> {
        // Needed because an ErrorOr of one props type is not an ErrorOr of Props: the error is
        // handed on unchanged and the value is moved into the variant.
        if (!r) return r.error();
        return Props(std::move(r).value());
    };
    switch (kind) {
    case Kind::Panel: return wrap(readPanel(f));
    case Kind::ImageView: {
        ImageProps p;
        ENG_TRY(p.image, f.string("image"));
        ENG_TRY(p.style, readPictureStyle(f));
        return Props(std::move(p));
    }
    case Kind::Button: return wrap(readButton(f));
    case Kind::Label: {
        ENG_TRY(auto text, readTextStyle(f));
        return Props(LabelProps{std::move(text)});
    }
    case Kind::LabelAtlas: return wrap(readAtlas(f));
    case Kind::LabelBMFont: return wrap(readBMFont(f));
    case Kind::CheckBox: return wrap(readCheckBox(f));
    case Kind::LoadingBar: return wrap(readLoadingBar(f));
    case Kind::Slider: return wrap(readSlider(f));
    case Kind::ScrollView:
    case Kind::ListView:
    case Kind::PageView: return wrap(readScroll(kind, f));
    case Kind::TextField: return wrap(readTextField(f));
    case Kind::RichText: return wrap(readRichText(f));
    // A Node has no keys of its own. The empty alternative says so, and its common keys are still
    // read by compileWidget.
    case Kind::Node: return Props(std::monostate{});
    }
    // Not reached for the kinds in kKinds, as each has a case above. It keeps the function from
    // ending without a value if a Kind without a case is passed.
    return Props(std::monostate{});
}

bool isContainer(Kind kind) {
    return kind == Kind::Panel || kind == Kind::Node || kind == Kind::ScrollView || kind == Kind::ListView ||
           kind == Kind::PageView;
}
// These three are also containers. Being a scroller further turns on touch and clipping by
// default, both of which the file can override.
bool isScroller(Kind kind) { return kind == Kind::ScrollView || kind == Kind::ListView || kind == Kind::PageView; }
// The file's defaults are set on every widget, so a file means the same whatever a class's
// constructor does. Containers anchor at the bottom left, as their children are placed from
// there; the rest at their centre.
Vec2 defaultAnchor(Kind kind) { return isContainer(kind) ? Vec2(0, 0) : Vec2(0.5f, 0.5f); }
// Used only when touchEnabled is absent or null; a value in the file wins, so a label can be made
// touchable and a button not.
bool defaultTouchEnabled(Kind kind) {
    return kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::Slider || kind == Kind::TextField ||
           isScroller(kind);
}

// Without the key, out is left untouched and keeps its own defaults. With it, margin is replaced
// only if given, while gravity is always set, to None when it isn't named.
ErrorOr<void> readLayoutParameter(const Fields& f, LinearLayoutParameter& out) {
    const json* lp = f.get("layoutParameter");
    if (!lp) return {};
    if (!lp->is_object()) return f.badType("layoutParameter", "an object");
    Fields lf = f.sub("layoutParameter", *lp);
    if (const json* m = lf.get("margin")) {
        bool ok = m->is_array() && m->size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = (*m)[i].is_number();
        if (!ok) return lf.badType("margin", "an array of four numbers [left, top, right, bottom]");
        out.margin = {(*m)[0].get<float>(), (*m)[1].get<float>(), (*m)[2].get<float>(), (*m)[3].get<float>()};
    }
    ENG_TRY(out.gravity, lf.choice<LinearGravity>("gravity",
                                                  {{"none", LinearGravity::None},
                                                   {"left", LinearGravity::Left},
                                                   {"top", LinearGravity::Top},
                                                   {"right", LinearGravity::Right},
                                                   {"bottom", LinearGravity::Bottom},
                                                   {"centerVertical", LinearGravity::CenterVertical},
                                                   {"centerHorizontal", LinearGravity::CenterHorizontal}},
                                                  LinearGravity::None));
    return {};
}

// Fills d from one widget object, then calls itself for each child, so a subtree is read depth
// first and in file order. j must be an object; the callers check that. On an error d is left
// partly filled, and compileFile drops the whole description.
ErrorOr<void> compileWidget(const json& j, const std::string& file, std::string path, int depth, WidgetDesc& d) {
    if (depth > kMaxDepth)
        return fail(file + ": widget " + inQuotes(path) + ": widgets nested more than " + std::to_string(kMaxDepth) +
                    " deep");
    // The path is stored before f is made because f keeps a reference to d.path and uses it in
    // every message. After the move the path parameter must not be read again.
    d.path = std::move(path);
    Fields f(j, file, d.path);

    // The kind is settled before the other keys, since the defaults for anchor, touchEnabled and
    // clipping, and the choice of props reader, depend on it.
    const json* kind = f.get("kind");
    if (!kind) return f.fail("'kind' is missing");
    if (!kind->is_string()) return f.badType("kind", "a string");
    d.kindName = kind->get<std::string>();
    auto known =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return d.kindName == k.name; });
    if (known == std::end(kKinds)) return f.fail("unknown kind " + inQuotes(d.kindName));
    d.kind = known->kind;

    ENG_TRY(d.name, f.string("name"));
    ENG_TRY(d.tag, f.integer("tag", -1, kIntMin, kIntMax, "a whole number"));
    ENG_TRY(auto position, f.optPair("position"));
    d.position = position.value_or(Vec2());
    ENG_TRY(d.size, f.optSize("size"));
    ENG_TRY(d.adaptSize, f.boolean("adaptSize", true));
    ENG_TRY(auto anchor, f.optPair("anchor"));
    // An explicit anchor wins for any kind. Without one, a Panel gets (0, 0) and a Button (0.5,
    // 0.5).
    d.anchor = anchor.value_or(defaultAnchor(d.kind));
    // One number scales both axes and a pair sets them apart: 2 gives 2 and 2, [2, 1] gives 2 and
    // 1. Without the key both fields keep the values WidgetDesc starts with.
    if (const json* s = f.get("scale")) {
        if (s->is_number()) {
            d.scaleX = d.scaleY = s->get<float>();
        } else {
            if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number() || !(*s)[1].is_number())
                return f.badType("scale", "a number or an array of two numbers");
            d.scaleX = (*s)[0].get<float>();
            d.scaleY = (*s)[1].get<float>();
        }
    }
    ENG_TRY(d.rotation, f.number("rotation", 0));
    ENG_TRY(d.z, f.integer("z", 0, kIntMin, kIntMax, "a whole number"));
    ENG_TRY(d.visible, f.boolean("visible", true));
    ENG_TRY(int opacity, f.integer("opacity", 255, 0, 255, "a whole number from 0 to 255"));
    d.opacity = static_cast<uint8_t>(opacity);
    ENG_TRY(auto color, f.optColor3("color"));
    d.color = color.value_or(Color3B::WHITE);
    ENG_TRY(d.cascadeOpacity, f.boolean("cascadeOpacity", false));
    ENG_TRY(d.cascadeColor, f.boolean("cascadeColor", false));
    ENG_TRY(d.touchEnabled, f.boolean("touchEnabled", defaultTouchEnabled(d.kind)));
    ENG_TRY(d.swallowTouches, f.boolean("swallowTouches", true));
    ENG_TRY(d.enabled, f.boolean("enabled", true));
    ENG_TRY(d.bright, f.boolean("bright", true));
    ENG_TRY(d.clipping, f.boolean("clipping", isScroller(d.kind)));
    ENG_TRY(d.callbackName, f.string("callbackName"));
    ENG_TRY_VOID(readLayoutParameter(f, d.layoutParameter));

    // The kind's keys are read from the same object as the common ones above, so a new key of a
    // kind must not reuse a common name such as "size" or "color" with another meaning.
    ENG_TRY(d.props, readProps(d.kind, f));

    if (const json* children = f.get("children")) {
        if (!children->is_array()) return f.badType("children", "an array of widgets");
        // Sized once up front, so each child is compiled straight into its own slot and keeps its
        // place in the file's order.
        d.children.resize(children->size());
        for (size_t i = 0; i < children->size(); ++i) {
            const json& c = (*children)[i];
            std::string childPath = d.path + "/";
            // The child's name is looked up ahead of compiling it, as its path must be known for
            // any error inside it. A name that is missing, empty or not a string falls back to the
            // index, giving for instance "root/menu/[2]". Siblings with the same name share a
            // path, so a path is not a unique key.
            const json* name = c.is_object() ? Fields(c, file, d.path).get("name") : nullptr;
            if (name && name->is_string() && !name->get_ref<const std::string&>().empty()) {
                childPath += name->get<std::string>();
            } else {
                childPath += "[" + std::to_string(i) + "]";
            }
            // Checked here because compileWidget expects an object. The path is already built, so
            // the message points at the child and not at its parent.
            if (!c.is_object())
                return fail(file + ": widget " + inQuotes(childPath) + ": a child must be a widget object");
            ENG_TRY_VOID(compileWidget(c, file, std::move(childPath), depth + 1, d.children[i]));
        }
    }
    return {};
}

// Where in the text a parse error is, as "line L, column C" (both from 1).
std::string textPosition(std::string_view text, size_t byte) {
    // The parser counts bytes from 1, so the offset is one less; 0 is kept apart because
    // subtracting from it would wrap. At an unexpected end of input the count can lie past the
    // text, hence the clamp to its size.
    size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Turns the parser's exceptions into an Error, so callers handle bad text like any other failure.
// Running out of memory is not caught here and goes on to compileLayout.
ErrorOr<json> parseJson(const std::string& file, std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Keep the parser's reason but not its own prefix and position.
        std::string what = e.what();
        std::string reason = what;
        size_t at = what.find("parse error");
        if (at != std::string::npos) {
            size_t colon = what.find(": ", at);
            if (colon != std::string::npos) reason = what.substr(colon + 2);
        }
        return fail(file + ": not valid JSON at " + textPosition(text, e.byte) + ": " + reason);
    } catch (const json::out_of_range&) {
        // The parser's other refusal: a number beyond what a double holds.
        return fail(file + ": not valid JSON: a number is out of range");
    }
}

// Checks the top level of the file, then hands the root to compileWidget. Problems at this level
// name only the file, as there is no widget to name yet. The JSON document lives until this
// function returns, which covers the references that the Fields objects keep into it.
ErrorOr<std::shared_ptr<const FileDesc>> compileFile(const std::string& file, std::string_view text) {
    ENG_TRY(json doc, parseJson(file, text));
    if (!doc.is_object()) return fail(file + ": the file must hold a JSON object");

    auto out = std::make_shared<FileDesc>();
    out->file = file;
    // The version is examined ahead of the rest, so a file in a newer format is reported as such
    // and not as having some bad key. A missing or null version is accepted without complaint.
    if (auto it = doc.find("version"); it != doc.end() && !it->is_null()) {
        auto v = wholeNumber(*it, kIntMin, kIntMax);
        if (!v || *v < 1) return fail(file + ": 'version' must be a whole number from 1");
        if (*v > kFormatVersion)
            return fail(file + ": version " + std::to_string(*v) + " is newer than this reader (" +
                        std::to_string(kFormatVersion) + ")");
    }
    if (auto it = doc.find("designSize"); it != doc.end() && !it->is_null()) {
        const json& s = *it;
        // The order of the tests matters: the elements are indexed only once the value is known to
        // be an array of two, and converted only once they are known to be numbers. Zero is
        // refused here, unlike in optSize.
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<float>() <= 0 ||
            s[1].get<float>() <= 0)
            return fail(file + ": 'designSize' must be an array of two numbers above 0");
        out->designSize = Size(s[0].get<float>(), s[1].get<float>());
    }
    auto root = doc.find("root");
    if (root == doc.end() || root->is_null()) return fail(file + ": no 'root' widget");
    if (!root->is_object()) return fail(file + ": 'root' must be a widget object");
    // The root's path is the fixed word "root", whatever its 'name' says, so every path in a file
    // starts the same way.
    ENG_TRY_VOID(compileWidget(*root, file, "root", 0, out->root));
    // Handed out as a pointer to const, so holders can share one description without changing it
    // under each other. A caller gets either a complete description or an error, never a partial
    // one.
    return std::shared_ptr<const FileDesc>(std::move(out));
}

}  // namespace

ErrorOr<std::shared_ptr<const FileDesc>> compileLayout(const std::string& file, std::string_view text) {
    try {
        // By the time the handler runs, unwinding has destroyed the JSON document and the partly
        // built description, which frees memory for the message itself.
        return compileFile(file, text);
    } catch (const std::bad_alloc&) {  // a file too big to hold is refused, not a crash
        return fail(file + ": out of memory");
    }
}

}  // namespace eng::ui::layout_detail
