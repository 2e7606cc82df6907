#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/geometry/CoordPoint.h"
#include "engine/style/values/CSSText.h"
#include "engine/style/values/Color.h"
#include "engine/style/values/background/BackgroundPosition.h"

namespace TFStyle {

/// A linear or radial gradient. Its points are percentages of the box, from the top left corner. Angles are in degrees;
/// 0 points right and 90 up.
struct Gradient {
    struct ColorStop {
        bool operator==(const ColorStop&) const = default;
        bool operator<(const ColorStop& other) const { return position < other.position; }

        float position = 0;  ///< 0 at the start point, 1 at the end point.
        Color color;
    };

    /// Reads "-webkit-gradient(...)", adds its stops and sorts them; there must be two at least. What was read before a
    /// failure stays.
    bool InitFromCSS(std::string_view text);

    /// The theme form; empty for `GradientType::kNone`, as all forms are.
    std::string GetCSS() const;
    /// `GetWebKitIECSS` for the two browser families that have a prefix, else empty.
    std::string GetXWPCSS(XWPClientType client) const;
    /// The angle-based form, its stops placed along the whole gradient line.
    std::string GetWebKitIECSS(XWPClientType client) const;
    /// The angle-based form with the "-moz-" prefix and the stops' own positions.
    std::string GetFirefoxCSS() const;

    /// 0 unless linear.
    double GetAngle() const;
    /// Turns a linear gradient. One that spans the box still does; any other keeps its middle and its length.
    void SetAngle(double angle);
    /// The points of a linear gradient that spans the box at `angle`. Sets nothing for another type.
    void GetNormalizedAnglePositions(double angle, BackgroundPosition& start, BackgroundPosition& end) const;
    bool IsDefaultNormalizedAnglePositions(double angle, const Coordinate& start, const Coordinate& end) const;

    /// Sets the fractions of the gradient line at which the two points lie, and answers the distance between them in
    /// box sides. Points without any numbers, as keywords are, are first replaced by vertical ones made from the stops.
    double CalculateStartAndEndPoints(double& start, double& end);

    /// The projection of `point` onto the line y = slope * x + intercept.
    static Zelto::CoordPoint FindNearestPointAlongALineClosetToPoint(Zelto::Coord slope, Zelto::Coord intercept,
                                                                     Zelto::CoordPoint point);

    /// Takes everything up to and including the next comma off `rest`, and answers it without the comma.
    static std::string_view getNextString(std::string_view& rest);
    /// Takes the next call, up to its balancing parenthesis, off `rest`. Without one, takes all and answers nothing.
    static std::string_view getNextFunction(std::string_view& rest);
    /// The argument of `call` if it is a call of `name`, else empty.
    static std::string_view stripFunctionWrapper(std::string_view call, std::string_view name);

    void Serialize(TFLayoutPB::Gradient* message) const;
    /// Takes the fields that are present and appends the stops. Always true.
    bool Deserialize(const TFLayoutPB::Gradient& message);

    bool operator==(const Gradient&) const = default;

    GradientType type = GradientType::kNone;
    BackgroundPosition startPos;
    BackgroundPosition endPos;
    std::int32_t startRadius = 0;  ///< Radial only.
    std::int32_t endRadius = 0;
    std::vector<ColorStop> colorStops;
};

}  // namespace TFStyle
