#include "eng/ui/LayoutReader.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "eng/ui/Button.h"
#include "eng/ui/CheckBox.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/PageView.h"
#include "eng/ui/RichText.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Slider.h"
#include "eng/ui/Text.h"
#include "eng/ui/TextAtlas.h"
#include "eng/ui/TextBMFont.h"
#include "eng/ui/TextField.h"

namespace eng::ui {

namespace layout_detail {

using json = nlohmann::json;

// ---- the compiled description ------------------------------------------------------------------
// Everything a build needs, checked and converted once, so building is only calls on widgets.

enum class Kind {
    Panel,
    ImageView,
    Button,
    Label,
    LabelAtlas,
    LabelBMFont,
    CheckBox,
    LoadingBar,
    Slider,
    ScrollView,
    ListView,
    PageView,
    TextField,
    RichText,
    Node,
};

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

// How a widget's pictures are drawn; shared by every kind that shows pictures.
struct PictureStyle {
    TextureResType resType = TextureResType::Local;
    bool scale9 = false;
    Rect capInsets;
};

struct TextStyle {
    std::optional<std::string> text;
    std::optional<std::string> font;
    std::optional<float> fontSize;
    std::optional<Color4B> textColor;
    std::optional<TextHAlignment> hAlign;
    std::optional<TextVAlignment> vAlign;
    std::optional<Size> areaSize;
    std::optional<std::pair<Color4B, int>> outline;
    std::optional<std::pair<Color4B, Vec2>> shadow;
};

struct PanelProps {
    Layout::Type layoutType = Layout::Type::Absolute;
    Layout::BackGroundColorType colorType = Layout::BackGroundColorType::None;
    std::optional<Color3B> color, startColor, endColor;
    std::optional<Vec2> colorVector;
    std::optional<uint8_t> colorOpacity;
    std::string image;
    PictureStyle style;
};
struct ImageProps {
    std::string image;
    PictureStyle style;
};
struct ButtonProps {
    std::string normal, pressed, disabled;
    PictureStyle style;
    TextStyle title;
    std::optional<bool> pressedAction;
    std::optional<float> zoomScale;
};
struct LabelProps {
    TextStyle text;
};
struct AtlasProps {
    std::string text, charMap, startChar = "0";
    int itemWidth = 0, itemHeight = 0;
};
struct BMFontProps {
    std::string text, fntFile;
};
struct CheckBoxProps {
    std::string normal, pressed, disabled, cross, crossDisabled;
    PictureStyle style;
    bool selected = false;
};
struct LoadingBarProps {
    std::string image;
    PictureStyle style;
    float percent = 100;
    LoadingBar::Direction direction = LoadingBar::Direction::Left;
};
struct SliderProps {
    std::string bar, progressBar, ballNormal, ballPressed, ballDisabled;
    PictureStyle style;
    int percent = 0;
    int maxPercent = 100;
};
struct ScrollProps {
    ScrollView::Direction direction = ScrollView::Direction::Vertical;
    std::optional<Size> innerSize;
    bool bounce = false;
    bool inertia = true;
    // Lists only.
    float itemsMargin = 0;
    std::optional<ListView::Gravity> itemsGravity;
};
struct TextFieldProps {
    TextStyle text;
    std::optional<std::string> placeholder;
    std::optional<Color4B> placeholderColor;
    int maxLength = 0;
    bool password = false;
    std::optional<std::string> passwordChar;
};
struct RichElementDesc {
    RichElement::Type type = RichElement::Type::Text;
    int tag = 0;
    Color3B color = Color3B::WHITE;
    uint8_t opacity = 255;
    std::string text;  // the text, or the picture's file
    std::string font;
    float fontSize = Text::kDefaultFontSize;
};
struct RichTextProps {
    std::vector<RichElementDesc> elements;
    float verticalSpace = 0;
};
using Props = std::variant<std::monostate, PanelProps, ImageProps, ButtonProps, LabelProps, AtlasProps, BMFontProps,
                           CheckBoxProps, LoadingBarProps, SliderProps, ScrollProps, TextFieldProps, RichTextProps>;

struct WidgetDesc {
    Kind kind = Kind::Node;
    std::string kindName;
    std::string path;

    std::string name;
    int tag = -1;
    Vec2 position;
    std::optional<Size> size;
    // Content kinds take their picture's or text's size unless told otherwise.
    bool adaptSize = true;
    Vec2 anchor;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int z = 0;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool cascadeOpacity = false, cascadeColor = false;
    bool touchEnabled = false;
    bool swallowTouches = true;
    bool enabled = true;
    bool bright = true;
    bool clipping = false;
    std::string callbackName;
    LinearLayoutParameter layoutParameter;

    Props props;
    std::vector<WidgetDesc> children;
};

}  // namespace layout_detail

struct layout_detail::FileDesc {
    std::string file;
    Size designSize{750, 1334};
    WidgetDesc root;
};

namespace {

using namespace layout_detail;

constexpr int kFormatVersion = 1;
constexpr int kMaxDepth = 100;

// Thrown while compiling; load() turns it into LoadResult::error.
struct Fault {
    std::string message;
};

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

// Typed access to one JSON object (a widget, or a part of one) with messages naming the file
// and the widget. A key set to null counts as absent.
class Fields {
public:
    Fields(const json& j, const std::string& file, const std::string& path, std::string prefix = "")
        : _j(j), _file(file), _path(path), _prefix(std::move(prefix)) {}

    [[noreturn]] void fail(const std::string& message) const {
        throw Fault{_file + ": widget " + inQuotes(_path) + ": " + message};
    }
    [[noreturn]] void badType(const char* key, const char* what) const {
        fail(inQuotes(_prefix + key) + " must be " + what);
    }

    const json* get(const char* key) const {
        auto it = _j.find(key);
        if (it == _j.end() || it->is_null()) return nullptr;
        return &*it;
    }
    bool has(const char* key) const { return get(key) != nullptr; }
    Fields sub(const char* key, const json& j) const { return Fields(j, _file, _path, _prefix + key + "."); }

    std::optional<bool> optBool(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) badType(key, "true or false");
        return v->get<bool>();
    }
    bool boolean(const char* key, bool def) const { return optBool(key).value_or(def); }

    std::optional<float> optNumber(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) badType(key, "a number");
        return v->get<float>();
    }
    float number(const char* key, float def) const { return optNumber(key).value_or(def); }

    std::optional<int> optInt(const char* key, int lo, int hi, const char* what) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        std::optional<int> out = wholeNumber(*v, lo, hi);
        if (!out) badType(key, what);
        return out;
    }
    int integer(const char* key, int def, int lo, int hi, const char* what) const {
        return optInt(key, lo, hi, what).value_or(def);
    }

    std::optional<std::string> optString(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) badType(key, "a string");
        return v->get<std::string>();
    }
    std::string string(const char* key, const std::string& def = "") const { return optString(key).value_or(def); }

    std::optional<Vec2> optPair(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            badType(key, "an array of two numbers");
        return Vec2((*v)[0].get<float>(), (*v)[1].get<float>());
    }
    std::optional<Size> optSize(const char* key) const {
        auto p = optPair(key);
        if (!p) return std::nullopt;
        if (p->x < 0 || p->y < 0) badType(key, "an array of two numbers, neither negative");
        return Size(p->x, p->y);
    }
    std::optional<Rect> optRect(const char* key) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        bool ok = v->is_array() && v->size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = (*v)[i].is_number();
        if (!ok) badType(key, "an array of four numbers");
        return Rect((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>());
    }

    // [r, g, b] or "#RRGGBB"; with alpha also [r, g, b, a] and "#RRGGBBAA".
    std::optional<Color4B> optColor(const char* key, bool alpha) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        auto c = parseColor(*v, alpha);
        if (!c) {
            badType(key, alpha ? "[r, g, b], [r, g, b, a], \"#RRGGBB\" or \"#RRGGBBAA\" (0 to 255 each)"
                               : "[r, g, b] or \"#RRGGBB\" (0 to 255 each)");
        }
        return c;
    }
    std::optional<Color3B> optColor3(const char* key) const {
        auto c = optColor(key, false);
        if (!c) return std::nullopt;
        return Color3B(c->r, c->g, c->b);
    }

    template <class E>
    std::optional<E> optChoice(const char* key, std::initializer_list<std::pair<const char*, E>> choices) const {
        const json* v = get(key);
        if (!v) return std::nullopt;
        if (v->is_string()) {
            const auto& s = v->get_ref<const std::string&>();
            for (const auto& [name, value] : choices)
                if (s == name) return value;
        }
        std::string list;
        size_t i = 0;
        for (const auto& c : choices) {
            list += (i == 0 ? "" : (i + 1 == choices.size() ? " or " : ", "));
            list += "\"" + std::string(c.first) + "\"";
            ++i;
        }
        fail(inQuotes(_prefix + key) + " must be " + list);
    }

    static std::optional<int> wholeNumber(const json& v, int lo, int hi) {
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
            double d = v.get<double>();
            if (d != std::floor(d) || d < lo || d > hi) return std::nullopt;
            return static_cast<int>(d);
        }
        return std::nullopt;
    }

private:
    static std::optional<Color4B> parseColor(const json& v, bool alpha) {
        uint8_t ch[4] = {0, 0, 0, 255};
        if (v.is_array()) {
            size_t n = v.size();
            if (n != 3 && !(alpha && n == 4)) return std::nullopt;
            for (size_t i = 0; i < n; ++i) {
                auto c = wholeNumber(v[i], 0, 255);
                if (!c) return std::nullopt;
                ch[i] = static_cast<uint8_t>(*c);
            }
        } else if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            size_t n = s.size() == 7 ? 3 : (alpha && s.size() == 9 ? 4 : 0);
            if (n == 0 || s[0] != '#') return std::nullopt;
            for (size_t i = 0; i < n; ++i) {
                int value = 0;
                for (size_t k = 1 + 2 * i; k < 3 + 2 * i; ++k) {
                    char c = s[k];
                    int d = c >= '0' && c <= '9' ? c - '0'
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

    const json& _j;
    const std::string& _file;
    const std::string& _path;
    std::string _prefix;
};

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// ---- compiling ---------------------------------------------------------------------------------

PictureStyle readPictureStyle(const Fields& f) {
    PictureStyle s;
    s.resType = f.optChoice<TextureResType>("resType", {{"file", TextureResType::Local}, {"frame", TextureResType::Plist}})
                    .value_or(TextureResType::Local);
    s.scale9 = f.boolean("scale9", false);
    s.capInsets = f.optRect("capInsets").value_or(Rect());
    return s;
}

TextStyle readTextStyle(const Fields& f) {
    TextStyle t;
    t.text = f.optString("text");
    t.font = f.optString("font");
    t.fontSize = f.optNumber("fontSize");
    if (t.fontSize && *t.fontSize <= 0) f.badType("fontSize", "a number above 0");
    t.textColor = f.optColor("textColor", true);
    t.hAlign = f.optChoice<TextHAlignment>(
        "hAlign", {{"left", TextHAlignment::Left}, {"center", TextHAlignment::Center}, {"right", TextHAlignment::Right}});
    t.vAlign = f.optChoice<TextVAlignment>(
        "vAlign", {{"top", TextVAlignment::Top}, {"center", TextVAlignment::Center}, {"bottom", TextVAlignment::Bottom}});
    t.areaSize = f.optSize("areaSize");
    if (const json* o = f.get("outline")) {
        if (!o->is_object()) f.badType("outline", "an object");
        Fields of = f.sub("outline", *o);
        Color4B color = of.optColor("color", true).value_or(Color4B(0, 0, 0, 255));
        int size = of.integer("size", 1, 0, 64, "a whole number from 0 to 64");
        if (size > 0) t.outline = std::make_pair(color, size);
    }
    if (const json* s = f.get("shadow")) {
        if (!s->is_object()) f.badType("shadow", "an object");
        Fields sf = f.sub("shadow", *s);
        Color4B color = sf.optColor("color", true).value_or(Color4B(0, 0, 0, 255));
        Vec2 offset = sf.optPair("offset").value_or(Vec2(2, -2));
        t.shadow = std::make_pair(color, offset);
    }
    return t;
}

Props readProps(Kind kind, const Fields& f) {
    switch (kind) {
        case Kind::Panel: {
            PanelProps p;
            p.layoutType = f.optChoice<Layout::Type>("layoutType", {{"absolute", Layout::Type::Absolute},
                                                                    {"vertical", Layout::Type::Vertical},
                                                                    {"horizontal", Layout::Type::Horizontal}})
                               .value_or(Layout::Type::Absolute);
            p.color = f.optColor3("backgroundColor");
            p.startColor = f.optColor3("backgroundStartColor");
            p.endColor = f.optColor3("backgroundEndColor");
            p.colorVector = f.optPair("backgroundColorVector");
            if (auto o = f.optInt("backgroundOpacity", 0, 255, "a whole number from 0 to 255"))
                p.colorOpacity = static_cast<uint8_t>(*o);
            auto defType = p.color ? Layout::BackGroundColorType::Solid : Layout::BackGroundColorType::None;
            p.colorType = f.optChoice<Layout::BackGroundColorType>("backgroundColorType",
                                                                   {{"none", Layout::BackGroundColorType::None},
                                                                    {"solid", Layout::BackGroundColorType::Solid},
                                                                    {"gradient", Layout::BackGroundColorType::Gradient}})
                              .value_or(defType);
            p.image = f.string("backgroundImage");
            p.style = readPictureStyle(f);
            return p;
        }
        case Kind::ImageView:
            return ImageProps{f.string("image"), readPictureStyle(f)};
        case Kind::Button: {
            ButtonProps p;
            p.normal = f.string("normal");
            p.pressed = f.string("pressed");
            p.disabled = f.string("disabled");
            p.style = readPictureStyle(f);
            p.title = readTextStyle(f);
            p.pressedAction = f.optBool("pressedAction");
            p.zoomScale = f.optNumber("zoomScale");
            return p;
        }
        case Kind::Label:
            return LabelProps{readTextStyle(f)};
        case Kind::LabelAtlas: {
            AtlasProps p;
            p.text = f.string("text");
            p.charMap = f.string("charMap");
            p.itemWidth = f.integer("itemWidth", 0, 0, kIntMax, "a whole number, not negative");
            p.itemHeight = f.integer("itemHeight", 0, 0, kIntMax, "a whole number, not negative");
            p.startChar = f.string("startChar", "0");
            if (p.startChar.empty()) f.badType("startChar", "a string of one character");
            return p;
        }
        case Kind::LabelBMFont:
            return BMFontProps{f.string("text"), f.string("fntFile")};
        case Kind::CheckBox: {
            CheckBoxProps p;
            p.normal = f.string("normal");
            p.pressed = f.string("pressed");
            p.disabled = f.string("disabled");
            p.cross = f.string("cross");
            p.crossDisabled = f.string("crossDisabled");
            p.style = readPictureStyle(f);
            p.selected = f.boolean("selected", false);
            return p;
        }
        case Kind::LoadingBar: {
            LoadingBarProps p;
            p.image = f.string("image");
            p.style = readPictureStyle(f);
            p.percent = f.number("percent", 100);
            p.direction = f.optChoice<LoadingBar::Direction>(
                               "direction", {{"left", LoadingBar::Direction::Left}, {"right", LoadingBar::Direction::Right}})
                              .value_or(LoadingBar::Direction::Left);
            return p;
        }
        case Kind::Slider: {
            SliderProps p;
            p.bar = f.string("bar");
            p.progressBar = f.string("progressBar");
            p.ballNormal = f.string("ballNormal");
            p.ballPressed = f.string("ballPressed");
            p.ballDisabled = f.string("ballDisabled");
            p.style = readPictureStyle(f);
            p.maxPercent = f.integer("maxPercent", 100, 1, kIntMax, "a whole number above 0");
            p.percent = f.integer("percent", 0, 0, kIntMax, "a whole number, not negative");
            return p;
        }
        case Kind::ScrollView:
        case Kind::ListView:
        case Kind::PageView: {
            ScrollProps p;
            if (kind == Kind::ScrollView) {
                p.direction = f.optChoice<ScrollView::Direction>("direction", {{"none", ScrollView::Direction::None},
                                                                               {"vertical", ScrollView::Direction::Vertical},
                                                                               {"horizontal", ScrollView::Direction::Horizontal},
                                                                               {"both", ScrollView::Direction::Both}})
                                  .value_or(ScrollView::Direction::Vertical);
                p.innerSize = f.optSize("innerSize");
            } else if (kind == Kind::ListView) {
                p.direction = f.optChoice<ScrollView::Direction>("direction", {{"vertical", ScrollView::Direction::Vertical},
                                                                               {"horizontal", ScrollView::Direction::Horizontal}})
                                  .value_or(ScrollView::Direction::Vertical);
                p.itemsMargin = f.number("itemsMargin", 0);
                p.itemsGravity = f.optChoice<ListView::Gravity>("itemsGravity",
                                                                {{"left", ListView::Gravity::Left},
                                                                 {"right", ListView::Gravity::Right},
                                                                 {"centerHorizontal", ListView::Gravity::CenterHorizontal},
                                                                 {"top", ListView::Gravity::Top},
                                                                 {"bottom", ListView::Gravity::Bottom},
                                                                 {"centerVertical", ListView::Gravity::CenterVertical}});
            }
            p.bounce = f.boolean("bounce", false);
            p.inertia = f.boolean("inertia", true);
            return p;
        }
        case Kind::TextField: {
            TextFieldProps p;
            p.text = readTextStyle(f);
            p.placeholder = f.optString("placeholder");
            p.placeholderColor = f.optColor("placeholderColor", true);
            p.maxLength = f.integer("maxLength", 0, 0, kIntMax, "a whole number, not negative");
            p.password = f.boolean("password", false);
            p.passwordChar = f.optString("passwordChar");
            if (p.passwordChar && p.passwordChar->empty()) f.badType("passwordChar", "a string that is not empty");
            return p;
        }
        case Kind::RichText: {
            RichTextProps p;
            p.verticalSpace = f.number("verticalSpace", 0);
            if (const json* els = f.get("elements")) {
                if (!els->is_array()) f.badType("elements", "an array");
                for (size_t i = 0; i < els->size(); ++i) {
                    const json& e = (*els)[i];
                    std::string key = "elements[" + std::to_string(i) + "]";
                    if (!e.is_object()) f.badType(key.c_str(), "an object");
                    Fields ef = f.sub(key.c_str(), e);
                    RichElementDesc d;
                    d.type = ef.optChoice<RichElement::Type>("type", {{"text", RichElement::Type::Text},
                                                                       {"image", RichElement::Type::Image},
                                                                       {"newline", RichElement::Type::NewLine}})
                                 .value_or(RichElement::Type::Text);
                    d.tag = ef.integer("tag", 0, kIntMin, kIntMax, "a whole number");
                    d.color = ef.optColor3("color").value_or(Color3B::WHITE);
                    d.opacity = static_cast<uint8_t>(ef.integer("opacity", 255, 0, 255, "a whole number from 0 to 255"));
                    if (d.type == RichElement::Type::Image) {
                        d.text = ef.string("image");
                        if (d.text.empty()) ef.badType("image", "the name of a picture");
                    } else {
                        d.text = ef.string("text");
                    }
                    d.font = ef.string("font");
                    d.fontSize = ef.number("fontSize", Text::kDefaultFontSize);
                    if (d.fontSize <= 0) ef.badType("fontSize", "a number above 0");
                    p.elements.push_back(std::move(d));
                }
            }
            return p;
        }
        case Kind::Node:
            return std::monostate{};
    }
    return std::monostate{};
}

bool isContainer(Kind kind) {
    return kind == Kind::Panel || kind == Kind::Node || kind == Kind::ScrollView || kind == Kind::ListView ||
           kind == Kind::PageView;
}
bool isScroller(Kind kind) { return kind == Kind::ScrollView || kind == Kind::ListView || kind == Kind::PageView; }
// The file's defaults are set on every widget, so a file means the same whatever a class's
// constructor does. Containers anchor at the bottom left, as their children are placed from
// there; the rest at their centre.
Vec2 defaultAnchor(Kind kind) { return isContainer(kind) ? Vec2(0, 0) : Vec2(0.5f, 0.5f); }
bool defaultTouchEnabled(Kind kind) {
    return kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::Slider || kind == Kind::TextField ||
           isScroller(kind);
}

void compileWidget(const json& j, const std::string& file, std::string path, int depth, WidgetDesc& d) {
    if (depth > kMaxDepth)
        throw Fault{file + ": widget " + inQuotes(path) + ": widgets nested more than " + std::to_string(kMaxDepth) +
                    " deep"};
    d.path = std::move(path);
    Fields f(j, file, d.path);

    const json* kind = f.get("kind");
    if (!kind) f.fail("'kind' is missing");
    if (!kind->is_string()) f.badType("kind", "a string");
    d.kindName = kind->get<std::string>();
    bool known = false;
    for (const auto& k : kKinds) {
        if (d.kindName == k.name) {
            d.kind = k.kind;
            known = true;
            break;
        }
    }
    if (!known) f.fail("unknown kind " + inQuotes(d.kindName));

    d.name = f.string("name");
    d.tag = f.integer("tag", -1, kIntMin, kIntMax, "a whole number");
    d.position = f.optPair("position").value_or(Vec2());
    d.size = f.optSize("size");
    d.adaptSize = f.boolean("adaptSize", true);
    d.anchor = f.optPair("anchor").value_or(defaultAnchor(d.kind));
    if (const json* s = f.get("scale")) {
        if (s->is_number()) {
            d.scaleX = d.scaleY = s->get<float>();
        } else {
            if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number() || !(*s)[1].is_number())
                f.badType("scale", "a number or an array of two numbers");
            d.scaleX = (*s)[0].get<float>();
            d.scaleY = (*s)[1].get<float>();
        }
    }
    d.rotation = f.number("rotation", 0);
    d.z = f.integer("z", 0, kIntMin, kIntMax, "a whole number");
    d.visible = f.boolean("visible", true);
    d.opacity = static_cast<uint8_t>(f.integer("opacity", 255, 0, 255, "a whole number from 0 to 255"));
    d.color = f.optColor3("color").value_or(Color3B::WHITE);
    d.cascadeOpacity = f.boolean("cascadeOpacity", false);
    d.cascadeColor = f.boolean("cascadeColor", false);
    d.touchEnabled = f.boolean("touchEnabled", defaultTouchEnabled(d.kind));
    d.swallowTouches = f.boolean("swallowTouches", true);
    d.enabled = f.boolean("enabled", true);
    d.bright = f.boolean("bright", true);
    d.clipping = f.boolean("clipping", isScroller(d.kind));
    d.callbackName = f.string("callbackName");
    if (const json* lp = f.get("layoutParameter")) {
        if (!lp->is_object()) f.badType("layoutParameter", "an object");
        Fields lf = f.sub("layoutParameter", *lp);
        if (const json* m = lf.get("margin")) {
            bool ok = m->is_array() && m->size() == 4;
            for (size_t i = 0; ok && i < 4; ++i) ok = (*m)[i].is_number();
            if (!ok) lf.badType("margin", "an array of four numbers [left, top, right, bottom]");
            d.layoutParameter.margin = {(*m)[0].get<float>(), (*m)[1].get<float>(), (*m)[2].get<float>(),
                                        (*m)[3].get<float>()};
        }
        d.layoutParameter.gravity = lf.optChoice<LinearGravity>("gravity", {{"none", LinearGravity::None},
                                                                            {"left", LinearGravity::Left},
                                                                            {"top", LinearGravity::Top},
                                                                            {"right", LinearGravity::Right},
                                                                            {"bottom", LinearGravity::Bottom},
                                                                            {"centerVertical", LinearGravity::CenterVertical},
                                                                            {"centerHorizontal",
                                                                             LinearGravity::CenterHorizontal}})
                                        .value_or(LinearGravity::None);
    }

    d.props = readProps(d.kind, f);

    if (const json* children = f.get("children")) {
        if (!children->is_array()) f.badType("children", "an array of widgets");
        d.children.resize(children->size());
        for (size_t i = 0; i < children->size(); ++i) {
            const json& c = (*children)[i];
            std::string childPath = d.path + "/";
            const json* name = c.is_object() ? Fields(c, file, d.path).get("name") : nullptr;
            if (name && name->is_string() && !name->get_ref<const std::string&>().empty()) {
                childPath += name->get<std::string>();
            } else {
                childPath += "[" + std::to_string(i) + "]";
            }
            if (!c.is_object()) throw Fault{file + ": widget " + inQuotes(childPath) + ": a child must be a widget object"};
            compileWidget(c, file, std::move(childPath), depth + 1, d.children[i]);
        }
    }
}

// Where in the text a parse error is, as "line L, column C" (both from 1).
std::string textPosition(std::string_view text, size_t byte) {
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

std::shared_ptr<const FileDesc> compileFile(const std::string& file, std::string_view text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // Keep the parser's reason but not its own prefix and position.
        std::string what = e.what();
        std::string reason = what;
        size_t at = what.find("parse error");
        if (at != std::string::npos) {
            size_t colon = what.find(": ", at);
            if (colon != std::string::npos) reason = what.substr(colon + 2);
        }
        throw Fault{file + ": not valid JSON at " + textPosition(text, e.byte) + ": " + reason};
    }
    if (!doc.is_object()) throw Fault{file + ": the file must hold a JSON object"};

    auto out = std::make_shared<FileDesc>();
    out->file = file;
    if (auto it = doc.find("version"); it != doc.end() && !it->is_null()) {
        auto v = Fields::wholeNumber(*it, kIntMin, kIntMax);
        if (!v || *v < 1) throw Fault{file + ": 'version' must be a whole number from 1"};
        if (*v > kFormatVersion)
            throw Fault{file + ": version " + std::to_string(*v) + " is newer than this reader (" +
                        std::to_string(kFormatVersion) + ")"};
    }
    if (auto it = doc.find("designSize"); it != doc.end() && !it->is_null()) {
        const json& s = *it;
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<float>() <= 0 ||
            s[1].get<float>() <= 0)
            throw Fault{file + ": 'designSize' must be an array of two numbers above 0"};
        out->designSize = Size(s[0].get<float>(), s[1].get<float>());
    }
    auto root = doc.find("root");
    if (root == doc.end() || root->is_null()) throw Fault{file + ": no 'root' widget"};
    if (!root->is_object()) throw Fault{file + ": 'root' must be a widget object"};
    compileWidget(*root, file, "root", 0, out->root);
    return out;
}

// ---- building ----------------------------------------------------------------------------------

struct Builder {
    const std::string& file;
    bool strict;
    std::vector<std::string>& warnings;
    std::optional<std::string> error;

    // Reports a picture (or font) that could not be had; false when the load must stop.
    bool missing(const WidgetDesc& d, const std::string& what, const std::string& name, TextureResType type) {
        std::string reason;
        if (type == TextureResType::Plist) {
            reason = "sprite frame " + inQuotes(name) + " not found";
        } else if (Director::getInstance()->getFileUtils()->isFileExist(name)) {
            reason = what + " " + inQuotes(name) + " cannot be read";
        } else {
            reason = what + " " + inQuotes(name) + " not found";
        }
        std::string message = file + ": widget " + inQuotes(d.path) + ": " + reason;
        if (strict) {
            error = std::move(message);
            return false;
        }
        warnings.push_back(std::move(message));
        return true;
    }

    // Loads a picture through `load`; an empty name means none. False when the load must stop;
    // `found` says whether it was had.
    template <class Load>
    bool picture(const WidgetDesc& d, const std::string& name, TextureResType type, Load&& load, bool* found = nullptr) {
        if (name.empty()) {
            if (found) *found = false;
            return true;
        }
        bool ok = load(name, type);
        if (found) *found = ok;
        return ok || missing(d, "picture", name, type);
    }

    static void applyTextStyle(Text& t, const TextStyle& s) {
        if (s.font) t.setFontName(*s.font);
        if (s.fontSize) t.setFontSize(*s.fontSize);
        if (s.textColor) t.setTextColor(*s.textColor);
        if (s.hAlign) t.setTextHorizontalAlignment(*s.hAlign);
        if (s.vAlign) t.setTextVerticalAlignment(*s.vAlign);
        if (s.areaSize) t.setTextAreaSize(*s.areaSize);
        if (s.outline) t.enableOutline(s.outline->first, s.outline->second);
        if (s.shadow) t.enableShadow(s.shadow->first, s.shadow->second);
        if (s.text) t.setString(*s.text);
    }

    // Content-sized widgets: the file's size holds when they do not adapt, are nine-sliced, or
    // lack their picture (so children and the touch area stay where they were meant to be).
    template <class W>
    static void applyContentSize(W& w, const WidgetDesc& d, bool fixed) {
        if (!d.size) return;
        if (fixed || !d.adaptSize) {
            w.ignoreContentAdaptWithSize(false);
            w.setContentSize(*d.size);
        }
    }

    std::shared_ptr<Widget> make(const WidgetDesc& d) {
        switch (d.kind) {
            case Kind::Panel: {
                const auto& p = std::get<PanelProps>(d.props);
                auto w = Layout::create();
                w->setBackGroundColorType(p.colorType);
                if (p.color) w->setBackGroundColor(*p.color);
                if (p.startColor || p.endColor)
                    w->setBackGroundColor(p.startColor.value_or(w->getBackGroundStartColor()),
                                          p.endColor.value_or(w->getBackGroundEndColor()));
                if (p.colorVector) w->setBackGroundColorVector(*p.colorVector);
                if (p.colorOpacity) w->setBackGroundColorOpacity(*p.colorOpacity);
                w->setBackGroundImageScale9Enabled(p.style.scale9);
                w->setBackGroundImageCapInsets(p.style.capInsets);
                if (!picture(d, p.image, p.style.resType,
                             [&](const std::string& n, TextureResType t) { return w->setBackGroundImage(n, t); }))
                    return nullptr;
                w->setLayoutType(p.layoutType);
                w->setContentSize(d.size.value_or(Size()));
                return w;
            }
            case Kind::ImageView: {
                const auto& p = std::get<ImageProps>(d.props);
                auto w = ImageView::create();
                w->setScale9Enabled(p.style.scale9);
                w->setCapInsets(p.style.capInsets);
                bool found = false;
                if (!picture(d, p.image, p.style.resType,
                             [&](const std::string& n, TextureResType t) { return w->loadTexture(n, t); }, &found))
                    return nullptr;
                applyContentSize(*w, d, p.style.scale9 || !found);
                return w;
            }
            case Kind::Button: {
                const auto& p = std::get<ButtonProps>(d.props);
                auto w = Button::create();
                w->setScale9Enabled(p.style.scale9);
                w->setCapInsets(p.style.capInsets);
                bool found = false;
                auto t = p.style.resType;
                if (!picture(d, p.normal, t, [&](const std::string& n, TextureResType r) { return w->loadTextureNormal(n, r); },
                             &found) ||
                    !picture(d, p.pressed, t, [&](const std::string& n, TextureResType r) { return w->loadTexturePressed(n, r); }) ||
                    !picture(d, p.disabled, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureDisabled(n, r); }))
                    return nullptr;
                const TextStyle& s = p.title;
                if (s.font) w->setTitleFontName(*s.font);
                if (s.fontSize) w->setTitleFontSize(*s.fontSize);
                if (s.textColor) w->setTitleColor(Color3B(s.textColor->r, s.textColor->g, s.textColor->b));
                if (s.hAlign || s.vAlign)
                    w->setTitleAlignment(s.hAlign.value_or(TextHAlignment::Center), s.vAlign.value_or(TextVAlignment::Center));
                if (s.text) w->setTitleText(*s.text);
                if (p.pressedAction) w->setPressedActionEnabled(*p.pressedAction);
                if (p.zoomScale) w->setZoomScale(*p.zoomScale);
                applyContentSize(*w, d, p.style.scale9 || !found);
                return w;
            }
            case Kind::Label: {
                const auto& p = std::get<LabelProps>(d.props);
                auto w = Text::create();
                applyTextStyle(*w, p.text);
                applyContentSize(*w, d, false);
                return w;
            }
            case Kind::LabelAtlas: {
                const auto& p = std::get<AtlasProps>(d.props);
                auto w = TextAtlas::create();
                if (!p.charMap.empty()) {
                    // TextAtlas takes any name; asking the cache first tells a missing picture.
                    if (!Director::getInstance()->getTextureCache()->addImage(p.charMap)) {
                        if (!missing(d, "picture", p.charMap, TextureResType::Local)) return nullptr;
                    } else {
                        w->setProperty(p.text, p.charMap, p.itemWidth, p.itemHeight, p.startChar);
                    }
                }
                return w;
            }
            case Kind::LabelBMFont: {
                const auto& p = std::get<BMFontProps>(d.props);
                auto w = TextBMFont::create();
                if (!p.fntFile.empty() && !w->setFntFile(p.fntFile) &&
                    !missing(d, "font", p.fntFile, TextureResType::Local))
                    return nullptr;
                w->setString(p.text);
                return w;
            }
            case Kind::CheckBox: {
                const auto& p = std::get<CheckBoxProps>(d.props);
                auto w = CheckBox::create();
                auto t = p.style.resType;
                bool found = false;
                if (!picture(d, p.normal, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureBackGround(n, r); }, &found) ||
                    !picture(d, p.pressed, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureBackGroundSelected(n, r); }) ||
                    !picture(d, p.cross, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureFrontCross(n, r); }) ||
                    !picture(d, p.disabled, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureBackGroundDisabled(n, r); }) ||
                    !picture(d, p.crossDisabled, t,
                             [&](const std::string& n, TextureResType r) { return w->loadTextureFrontCrossDisabled(n, r); }))
                    return nullptr;
                w->setSelected(p.selected);
                applyContentSize(*w, d, !found);
                return w;
            }
            case Kind::LoadingBar: {
                const auto& p = std::get<LoadingBarProps>(d.props);
                auto w = LoadingBar::create();
                w->setScale9Enabled(p.style.scale9);
                w->setCapInsets(p.style.capInsets);
                w->setDirection(p.direction);
                bool found = false;
                if (!picture(d, p.image, p.style.resType,
                             [&](const std::string& n, TextureResType t) { return w->loadTexture(n, t); }, &found))
                    return nullptr;
                w->setPercent(p.percent);
                applyContentSize(*w, d, p.style.scale9 || !found);
                return w;
            }
            case Kind::Slider: {
                const auto& p = std::get<SliderProps>(d.props);
                auto w = Slider::create();
                w->setScale9Enabled(p.style.scale9);
                w->setCapInsets(p.style.capInsets);
                auto t = p.style.resType;
                bool found = false;
                if (!picture(d, p.bar, t, [&](const std::string& n, TextureResType r) { return w->loadBarTexture(n, r); },
                             &found) ||
                    !picture(d, p.progressBar, t,
                             [&](const std::string& n, TextureResType r) { return w->loadProgressBarTexture(n, r); }) ||
                    !picture(d, p.ballNormal, t,
                             [&](const std::string& n, TextureResType r) { return w->loadSlidBallTextureNormal(n, r); }) ||
                    !picture(d, p.ballPressed, t,
                             [&](const std::string& n, TextureResType r) { return w->loadSlidBallTexturePressed(n, r); }) ||
                    !picture(d, p.ballDisabled, t,
                             [&](const std::string& n, TextureResType r) { return w->loadSlidBallTextureDisabled(n, r); }))
                    return nullptr;
                w->setMaxPercent(p.maxPercent);
                w->setPercent(p.percent);
                applyContentSize(*w, d, p.style.scale9 || !found);
                return w;
            }
            case Kind::ScrollView:
            case Kind::ListView:
            case Kind::PageView: {
                const auto& p = std::get<ScrollProps>(d.props);
                std::shared_ptr<ScrollView> w;
                if (d.kind == Kind::ListView) {
                    auto list = ListView::create();
                    list->setItemsMargin(p.itemsMargin);
                    if (p.itemsGravity) list->setGravity(*p.itemsGravity);
                    w = list;
                } else if (d.kind == Kind::PageView) {
                    w = PageView::create();
                } else {
                    w = ScrollView::create();
                }
                if (d.kind != Kind::PageView) w->setDirection(p.direction);
                w->setBounceEnabled(p.bounce);
                w->setInertiaScrollEnabled(p.inertia);
                w->setContentSize(d.size.value_or(Size()));
                if (p.innerSize) w->setInnerContainerSize(*p.innerSize);
                return w;
            }
            case Kind::TextField: {
                const auto& p = std::get<TextFieldProps>(d.props);
                auto w = TextField::create();
                const TextStyle& s = p.text;
                if (s.font) w->setFontName(*s.font);
                if (s.fontSize) w->setFontSize(*s.fontSize);
                if (s.textColor) w->setTextColor(*s.textColor);
                if (p.placeholder) w->setPlaceHolder(*p.placeholder);
                if (p.placeholderColor) w->setPlaceHolderColor(*p.placeholderColor);
                if (p.passwordChar) w->setPasswordStyleText(*p.passwordChar);
                w->setPasswordEnabled(p.password);
                if (p.maxLength > 0) {
                    w->setMaxLength(p.maxLength);
                    w->setMaxLengthEnabled(true);
                }
                if (s.text) w->setString(*s.text);
                applyContentSize(*w, d, false);
                return w;
            }
            case Kind::RichText: {
                const auto& p = std::get<RichTextProps>(d.props);
                auto w = RichText::create();
                w->setVerticalSpace(p.verticalSpace);
                for (const auto& e : p.elements) {
                    switch (e.type) {
                        case RichElement::Type::Text:
                            w->pushBackElement(RichElementText::create(e.tag, e.color, e.opacity, e.text, e.font, e.fontSize));
                            break;
                        case RichElement::Type::Image:
                            if (!Director::getInstance()->getTextureCache()->addImage(e.text)) {
                                if (!missing(d, "picture", e.text, TextureResType::Local)) return nullptr;
                                break;
                            }
                            w->pushBackElement(RichElementImage::create(e.tag, e.color, e.opacity, e.text));
                            break;
                        case RichElement::Type::NewLine:
                            w->pushBackElement(RichElementNewLine::create(e.tag, e.color, e.opacity));
                            break;
                    }
                }
                applyContentSize(*w, d, false);
                return w;
            }
            case Kind::Node: {
                auto w = Widget::create();
                w->setContentSize(d.size.value_or(Size()));
                return w;
            }
        }
        return nullptr;
    }

    std::shared_ptr<Widget> build(const WidgetDesc& d) {
        auto w = make(d);
        if (!w) return nullptr;
        w->setWidgetKind(d.kindName);
        w->setName(d.name);
        w->setTag(d.tag);
        w->setAnchorPoint(d.anchor);
        w->setPosition(d.position);
        w->setScale(d.scaleX, d.scaleY);
        w->setRotation(d.rotation);
        w->setLocalZOrder(d.z);
        w->setVisible(d.visible);
        w->setOpacity(d.opacity);
        w->setColor(d.color);
        w->setCascadeOpacityEnabled(d.cascadeOpacity);
        w->setCascadeColorEnabled(d.cascadeColor);
        w->setTouchEnabled(d.touchEnabled);
        w->setSwallowTouches(d.swallowTouches);
        if (!d.enabled) w->setEnabled(false);
        if (!d.bright) w->setBright(false);
        w->setClippingEnabled(d.clipping);
        w->setCallbackName(d.callbackName);
        w->setLayoutParameter(d.layoutParameter);
        for (const auto& c : d.children) {
            auto child = build(c);
            if (!child) return nullptr;
            w->addChild(child, c.z);
        }
        return w;
    }
};

// The file's text compiled; null with the reason in `error` when it cannot be used.
std::shared_ptr<const FileDesc> compileText(const std::string& file, std::string_view text, std::string& error) {
    try {
        return compileFile(file, text);
    } catch (const Fault& f) {
        error = f.message;
    } catch (const std::exception& e) {  // out of memory and the like; never a crash
        error = file + ": " + e.what();
    }
    return nullptr;
}

void buildFrom(const FileDesc& desc, const std::string& file, bool strict, LoadResult& result) {
    result.designSize = desc.designSize;
    Builder b{file, strict, result.warnings, std::nullopt};
    auto root = b.build(desc.root);
    if (b.error) {
        result.error = std::move(*b.error);
        return;
    }
    result.root = std::move(root);
}

}  // namespace

// ---- LayoutReader ------------------------------------------------------------------------------

LayoutReader* LayoutReader::getInstance() {
    static LayoutReader instance;
    return &instance;
}

LayoutReader::LayoutReader() = default;
LayoutReader::~LayoutReader() = default;

void LayoutReader::purge() { _cache.clear(); }

void LayoutReader::reset() {
    purge();
    _strict = false;
}

LoadResult LayoutReader::load(const std::string& file) {
    LoadResult result;
    std::shared_ptr<const FileDesc> desc;
    if (auto it = _cache.find(file); it != _cache.end()) {
        desc = it->second;
    } else {
        FileUtils* files = Director::getInstance()->getFileUtils();
        std::string full = files->fullPathForFilename(file);
        std::optional<std::string> text = full.empty() ? std::nullopt : files->getStringFromFile(full);
        if (!text) {
            result.error = file + ": file not found";
            return result;
        }
        desc = compileText(file, *text, result.error);
        if (!desc) return result;
        _cache.emplace(file, desc);
    }
    buildFrom(*desc, file, _strict, result);
    return result;
}

LoadResult LayoutReader::loadFromText(std::string_view text, const std::string& name) {
    LoadResult result;
    if (auto desc = compileText(name, text, result.error)) buildFrom(*desc, name, _strict, result);
    return result;
}

}  // namespace eng::ui
