// Small value types of the engine: points, sizes, rectangles, colours and 2-D affine transforms.
// The y axis points up and the origin is the bottom left, as on the design canvas.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

// Plain value types for 2-D geometry and colour, with no shared state and no required call order.
// Rect is built from a Vec2 origin and a Size, and derives its edges from them on each call.
// AffineTransform maps single points or vectors, combines with other transforms, and turns a Rect
// into its new bounds by mapping the corners. The colour types hold 8-bit channels, and tinting
// multiplies them one by one as fractions of 255.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the minimum corner only while width and height are not negative. With a negative
// width getMaxX() lies below getMinX(), so containsPoint() is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }

    // Edges count as inside, so a touch on the border of a button hits it.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch count as intersecting, although their intersection() is empty:
    // (0,0,10,10) and (10,0,5,5) give true here, but a zero-size rectangle at (10,0) there.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlap of two rectangles; an empty rectangle (zero size) when they do not overlap.
    Rect intersection(const Rect& r) const {
        float x0 = std::max(getMinX(), r.getMinX());
        float y0 = std::max(getMinY(), r.getMinY());
        float x1 = std::min(getMaxX(), r.getMaxX());
        float y1 = std::min(getMaxY(), r.getMaxY());
        // Without this test, separate rectangles would give a negative size.
        if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // An empty rectangle still counts with its origin: a default Rect joined with (10,10,5,5)
    // gives (0,0,15,15), so start a running union from the first real rectangle.
    Rect unionWith(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX());
        float y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX());
        float y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B GRAY;
};

// Defined after the class because Color3B is still incomplete inside its own body; inline lets
// several source files include the header without duplicate definitions.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// Multiplies two 0-255 channel values as fractions of 255, rounding to nearest.
constexpr uint8_t mulChannel(uint8_t a, uint8_t b) {
    // Adding 127, half the divisor, turns truncation into rounding: 100 * 130 = 13000, plus 127 is
    // 13127, and / 255 gives 51, where plain division gives 50. 255 leaves the other channel
    // unchanged.
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}
constexpr Color3B mulColor(Color3B a, Color3B b) {
    return {mulChannel(a.r, b.r), mulChannel(a.g, b.g), mulChannel(a.b, b.b)};
}

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The factories fill these by position, so their order matters; the defaults form the
    // identity.
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, for directions and offsets that must not move with the origin.
    constexpr Vec2 applyToVector(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

    // (this * o)(p) == this(o(p)): o is applied first.
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // Order matters: translation(10,0) * scaling(2,2) takes (1,1) to (12,2), while the reverse
        // product takes it to (22,2).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse; the all-zero
        // result maps every point to (0,0).
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        float id = 1.0f / det;
        // The translation is undone through the inverted matrix: scale 2 with tx 10 gives scale
        // 0.5 with tx -5, so 3 goes to 16 and back to 3.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }

    // Axis-aligned bounds of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed because rotation can make any of them the extreme: a quarter
        // turn (a=0, b=1, c=-1, d=0) takes (0,0,4,2) to (-2,0,2,4).
        Vec2 p0 = apply({r.getMinX(), r.getMinY()});
        Vec2 p1 = apply({r.getMaxX(), r.getMinY()});
        Vec2 p2 = apply({r.getMinX(), r.getMaxY()});
        Vec2 p3 = apply({r.getMaxX(), r.getMaxY()});
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
        float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
        float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

inline constexpr float kPi = 3.14159265358979323846f;
// Angles are not wrapped: 450 gives about 7.854, not 1.571.
constexpr float degToRad(float deg) { return deg * kPi / 180.0f; }

}  // namespace eng
