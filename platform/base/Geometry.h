#pragma once

#include <ostream>

// The geometry vocabulary of every layer, from the platform up.
namespace corvane {

// Points in the window server's global coordinates: origin at the top-left of the main display, y down.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }

    // Standardised like the platform's rectangles: negative sizes flip the origin.
    Rect standardized() const;
    bool isEmpty() const;
    bool contains(Point p) const;
    bool intersects(const Rect& other) const;
    Rect intersection(const Rect& other) const;

    // Exact value equality; tolerant comparisons go through approxEqual.
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr double frameTolerance = 1.0;

// Equal within `tolerance` on each component ("equal within 1 point").
bool approxEqual(Point a, Point b, double tolerance = frameTolerance);
bool approxEqual(Size a, Size b, double tolerance = frameTolerance);
bool approxEqual(const Rect& a, const Rect& b, double tolerance = frameTolerance);

// Component-wise minimum and maximum of two sizes.
Size minSize(Size a, Size b);
Size maxSize(Size a, Size b);

// Converts between the window server's top-left coordinates and bottom-left (Cocoa) coordinates,
// given the height of the main (first) screen. The conversion is its own inverse.
Rect flipped(const Rect& r, double mainScreenHeight);
Point flipped(Point p, double mainScreenHeight);

std::ostream& operator<<(std::ostream& os, Point p);
std::ostream& operator<<(std::ostream& os, Size s);
std::ostream& operator<<(std::ostream& os, const Rect& r);

} // namespace corvane
