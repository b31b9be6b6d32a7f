#include "drawing/model/SharedRoutines.h"
#include "drawing/model/kvoLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <string>

namespace {

struct AngleCase {
    POINT from, to;
    double expected;
};

TEST(kvoLibrary, LineAngleIsClockDegrees)
{
    const AngleCase cases[] = {
        {{0, 0}, {0, -10}, 0},   {{0, 0}, {10, 0}, 90},    {{0, 0}, {0, 10}, 180},
        {{0, 0}, {-10, 0}, 270}, {{0, 0}, {10, -10}, 45},  {{0, 0}, {0, 0}, 90},
        {{5, 5}, {15, 15}, 135}, {{5, 5}, {-5, 15}, 225},  {{5, 5}, {-5, -5}, 315},
        // 0.97 degrees above the x axis: the angle is truncated, not rounded, to 90.
        {{0, 0}, {1000, -17}, 90},
        {{0, 0}, {1000, 17}, 90},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(kvoLibrary::GetLineAngle(c.from, c.to), c.expected)
            << "(" << c.from.x << "," << c.from.y << ")->(" << c.to.x << "," << c.to.y << ")";
}

TEST(kvoLibrary, EllipseAngleMapsTheEllipseOntoACircle)
{
    struct Case {
        RECT bounds;
        POINT p;
        double expected;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, {200, 0}, 45},   // the corner of a wide box is 45 degrees, not 26
        {{0, 0, 200, 100}, {100, 0}, 0},
        {{0, 0, 200, 100}, {0, 50}, 270},
        {{200, 100, 0, 0}, {200, 100}, 135}, // reversed bounds are normalised first
    };
    for (const Case& c : cases) {
        RECT r = c.bounds;
        EXPECT_EQ(kvoLibrary::GetEllipseAngle(r, c.p), c.expected);
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
    }
}

TEST(kvoLibrary, PolarPointIsTheInverseOfTheLineAngle)
{
    struct Case {
        int angle, radius;
        POINT expected;
    };
    const Case cases[] = {
        {0, 50, {100, 50}},  {90, 50, {150, 100}}, {180, 50, {100, 150}}, {270, 50, {50, 100}},
        {45, 100, {170, 30}}, {0, 0, {100, 100}},
    };
    for (const Case& c : cases) {
        const POINT p = kvoLibrary::GetPolarPoint(100, 100, c.angle, c.radius);
        EXPECT_EQ(p.x, c.expected.x) << c.angle;
        EXPECT_EQ(p.y, c.expected.y) << c.angle;
        if (c.radius > 0 && c.angle % 90 == 0) {
            EXPECT_EQ(kvoLibrary::GetLineAngle(POINT{100, 100}, p), c.angle);
        }
    }
}

TEST(kvoLibrary, FlipAngleCountsTheOtherWay)
{
    const int cases[][2] = {{0, 0}, {90, 270}, {270, 90}, {359, 1}, {360, 0}, {450, 270}, {720, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FlipAngle(c[0]), c[1]) << c[0];
}

TEST(kvoLibrary, LineIntersection)
{
    struct Case {
        int l[8];
        POINT expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 100, 0, 100, 100, 0}, {50, 50}},     // two diagonals
        {{10, -5, 10, 5, 0, 0, 100, 50}, {10, 5}},        // first vertical
        {{0, 0, 100, 50, 30, 0, 30, 9}, {30, 15}},        // second vertical
        {{0, 7, 10, 7, 0, 0, 10, 20}, {3, 7}},            // first horizontal: x = 7 / 2 truncated
        {{0, 0, 10, 20, 0, 7, 10, 7}, {3, 7}},            // second horizontal
        {{5, 0, 5, 10, 0, 3, 10, 3}, {5, 3}},             // vertical wins over the horizontal test
        {{0, 0, 10, 10, 0, 10, 10, 5}, {6, 7}},           // y follows from the truncated x
    };
    for (const Case& c : cases) {
        const auto& l = c.l;
        const POINT p = kvoLibrary::GetLineIntersection(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
        EXPECT_EQ(p.x, c.expected.x) << l[0] << "," << l[1] << "," << l[2] << "," << l[3];
        EXPECT_EQ(p.y, c.expected.y) << l[0] << "," << l[1] << "," << l[2] << "," << l[3];
    }
}

TEST(kvoLibrary, SegmentsIntersect)
{
    struct Case {
        int s[8];
        BOOL expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 100, 0, 100, 100, 0}, TRUE},    // crossing
        {{0, 0, 100, 0, 100, 0, 200, 50}, TRUE},     // shared end point only
        {{0, 0, 100, 100, 50, 50, 80, 20}, TRUE},    // end point on the other segment
        {{0, 0, 10, 10, 20, 20, 30, 40}, FALSE},     // disjoint bounding boxes
        {{0, 0, 100, 100, 10, 50, 40, 90}, FALSE},   // second wholly on one side
        {{0, 0, 100, 100, 90, 0, 100, 5}, FALSE},    // boxes overlap, lines miss
        {{0, 0, 100, 0, 50, -10, 50, 10}, TRUE},
        // Products of 32-bit coordinates must not wrap: a clear crossing far out.
        {{-100000, -100000, 100000, 100000, -100000, 100000, 100000, -100000}, TRUE},
    };
    for (const Case& c : cases) {
        const auto& s = c.s;
        EXPECT_EQ(kvoLibrary::SegmentsIntersect(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.expected)
            << s[0] << "," << s[1] << "," << s[2] << "," << s[3] << " / " << s[4] << "," << s[5] << "," << s[6]
            << "," << s[7];
    }
}

TEST(kvoLibrary, PointNearLine)
{
    struct Case {
        int px, py, x1, y1, x2, y2, width;
        BOOL expected;
    };
    const Case cases[] = {
        {50, 0, 0, 0, 100, 0, 10, TRUE},     // on the segment
        {50, 0, 0, 0, 100, 0, 1, FALSE},     // width below 2 never hits
        {50, 0, 0, 0, 100, 0, 0, FALSE},
        {0, 0, 0, 0, 100, 0, 10, FALSE},     // end points of a horizontal segment
        {100, 0, 0, 0, 100, 0, 10, FALSE},
        {50, 4, 0, 0, 100, 0, 10, TRUE},     // distance 4 < half 5
        {50, 5, 0, 0, 100, 0, 10, FALSE},    // distance 5 is not strictly below 5
        {50, 5, 0, 0, 100, 0, 11, FALSE},    // half of 11 is 5
        {-1, 0, 0, 0, 100, 0, 10, FALSE},    // beyond the end
        {3, 50, 0, 0, 0, 100, 10, TRUE},     // vertical segment
        {3, 0, 0, 0, 0, 100, 10, FALSE},     // its end point
        {52, 48, 0, 0, 100, 100, 10, TRUE},  // diagonal: distance 2.83
        {56, 44, 0, 0, 100, 100, 10, FALSE}, // distance 8.49
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvoLibrary::IsPointNearLine(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.width), c.expected)
            << c.px << "," << c.py << " width " << c.width;
}

TEST(kvoLibrary, Distance)
{
    EXPECT_EQ(kvoLibrary::GetDistance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(kvoLibrary::GetDistance(10, 10, 10, 10), 0.0);
    // Beyond 46341 units the squared length no longer fits 32 bits.
    EXPECT_EQ(kvoLibrary::GetDistance(0, 0, 60000, 80000), 100000.0);
}

TEST(kvoLibrary, FitRectKeepsTheAspectCentredAtTheOrigin)
{
    struct Case {
        RECT shape, frame, expected;
    };
    const Case cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {{0, 0, 100, 200}, {0, 0, 100, 100}, {25, 0, 75, 100}},
        {{0, 0, 50, 50}, {0, 0, 300, 100}, {100, 0, 200, 100}},
        // The frame's own position is ignored: the result sits in a frame at (0, 0).
        {{0, 0, 200, 100}, {500, 500, 600, 600}, {0, 25, 100, 75}},
        {{0, 0, 3, 1}, {0, 0, 10, 10}, {0, 3, 10, 6}}, // h = trunc(10 / 3) = 3
    };
    for (const Case& c : cases) {
        RECT r = c.shape;
        kvoLibrary::FitRectKeepAspect(r, c.frame);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    std::string path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string root() const { return m_dir.path().toStdString(); }

private:
    QTemporaryDir m_dir;
};

void Touch(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(kvoLibrary, UniqueFileName)
{
    TempDir dir;
    const std::string folder = dir.root();
    const char* name = kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "pic1");

    Touch(dir.path("pic1.bmp"));
    Touch(dir.path("pic2.bmp"));
    QDir(QString::fromStdString(folder)).mkdir("pic3.bmp"); // a folder of that name counts as taken
    Touch(dir.path("pic4.jpg"));                           // another extension does not
    EXPECT_STREQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 0), "pic4");
    // A folder given with its trailing separator gives the same answer.
    const std::string withSep = folder + "\\";
    EXPECT_STREQ(kvoLibrary::GetUniqueFileName(withSep.c_str(), "pic", "bmp", 0), "pic4");
    EXPECT_STREQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 5), "pic6");

    // From 9999 only pic10000 is tried.
    EXPECT_STREQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 9999), "pic10000");
    Touch(dir.path("pic10000.bmp"));
    EXPECT_EQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 9999), nullptr);
    EXPECT_EQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "pic", "bmp", 10000), nullptr);
    EXPECT_EQ(kvoLibrary::GetUniqueFileName(nullptr, "pic", "bmp", 0), nullptr);
    // A name longer than the result buffer is refused rather than overrunning it.
    const std::string longBase(300, 'n');
    EXPECT_EQ(kvoLibrary::GetUniqueFileName(folder.c_str(), longBase.c_str(), "bmp", 0), nullptr);
}

TEST(kvoLibrary, UniqueFileNameSeesADoubleByteFolderEndingInTheBackslashByte)
{
    // "表" is 0x95 0x5C in code page 932: its trail byte is not a separator.
    TempDir dir;
    const std::string osFolder = dir.path("表");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(osFolder)));
    Touch(osFolder + "/a1.txt");
    const std::string folder = dir.root() + "\\\x95\x5C";
    EXPECT_STREQ(kvoLibrary::GetUniqueFileName(folder.c_str(), "a", "txt", 0), "a2");
}

TEST(kvoLibrary, EllipseArcPointsIncludeBothEnds)
{
    int count = 0;
    auto pts = kvoLibrary::GetEllipseArcPoints(count, 0.0f, 1.5707964f, 4, 1000.0f, 500.0f, 0.0f);
    ASSERT_EQ(count, 4);
    // Single-precision steps: cos of the third angle is just under 0.5, so x truncates to 499.
    const POINT expected[] = {{1000, 0}, {866, 250}, {499, 433}, {0, 500}};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(pts[i].x, expected[i].x) << i;
        EXPECT_EQ(pts[i].y, expected[i].y) << i;
    }
    // A quarter turn of rotation moves the start from +x to +y.
    pts = kvoLibrary::GetEllipseArcPoints(count, 0.0f, 3.1415927f, 3, 1000.0f, 1000.0f, 1.5707964f);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 1000);
    EXPECT_EQ(pts[2].x, 0);
    EXPECT_EQ(pts[2].y, -1000);
    // An empty arc still gives its two end points.
    pts = kvoLibrary::GetEllipseArcPoints(count, 1.0f, 1.0f, 10, 100.0f, 100.0f, 0.0f);
    EXPECT_EQ(count, 2);
    pts = kvoLibrary::GetEllipseArcPoints(count, 0.0f, 1.0f, 1, 100.0f, 100.0f, 0.0f);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pts, nullptr);
}

} // namespace
