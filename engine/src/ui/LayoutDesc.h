// The compiled description of a layout file: everything a build needs, checked and converted
// once, so that building is only calls on widgets. LayoutCompiler.cpp makes it from a file's text,
// LayoutBuilder.cpp makes widget trees from it, and LayoutReader caches it by file name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "eng/ErrorOr.h"
#include "eng/Label.h"
#include "eng/Math.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/Layout.h"
#include "eng/ui/ListView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/RichText.h"
#include "eng/ui/ScrollView.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"

namespace eng::ui::layout_detail {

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
    std::string image;
    PictureStyle style;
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

struct FileDesc {
    std::string file;
    Size designSize{750, 1334};
    WidgetDesc root;
};

// The file's text checked and compiled; the error names the file and the widget's path
// ("root/panel_top/btn_x").
ErrorOr<std::shared_ptr<const FileDesc>> compileLayout(const std::string& file, std::string_view text);

// A fresh widget tree for the description. A picture (or font) that cannot be had fails the build
// when `strict`, else it is left out and the problem goes to `warnings`.
ErrorOr<std::shared_ptr<Widget>> buildLayout(const WidgetDesc& root, const std::string& file, bool strict,
                                             std::vector<std::string>& warnings);

}  // namespace eng::ui::layout_detail
