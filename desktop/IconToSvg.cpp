// Writes the program's window icon (app/ApplicationIcon.xpm) as a scalable SVG on standard
// output, so the icons the desktop shows are the window's own. Each colour becomes one path of
// rectangles on the icon's pixel grid: one path per colour leaves no seams inside a colour when
// the picture is scaled by a fraction, and the PNG sizes are rendered from this file.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
#include "app/ApplicationIcon.xpm"

struct Rectangle {
    int x, y, width, height;
};

int Fail(const char* why) {
    std::fprintf(stderr, "IconToSvg: %s\n", why);
    return 1;
}

} // namespace

int main() {
    int width = 0, height = 0, colourCount = 0, charsPerPixel = 0;
    if (std::sscanf(applicationIcon[0], "%d %d %d %d", &width, &height, &colourCount,
                    &charsPerPixel) != 4 ||
        width <= 0 || height <= 0 || colourCount <= 0 || charsPerPixel <= 0)
        return Fail("the icon's header is not an XPM header");

    // Pixel key to colour; "None" is transparent.
    std::map<std::string, std::string> colours;
    for (int i = 1; i <= colourCount; ++i) {
        const std::string line = applicationIcon[i];
        if (line.size() < static_cast<size_t>(charsPerPixel))
            return Fail("a colour line is too short");
        std::istringstream rest(line.substr(charsPerPixel));
        std::string key, value;
        if (!(rest >> key >> value) || key != "c")
            return Fail("a colour line has no colour");
        colours[line.substr(0, charsPerPixel)] = value;
    }

    // Runs of one colour along each row, then a run that continues one of the same span in the
    // row above grows that rectangle instead of starting one.
    std::map<std::string, std::vector<Rectangle>> shapes;
    for (int y = 0; y < height; ++y) {
        const std::string row = applicationIcon[1 + colourCount + y];
        if (row.size() != static_cast<size_t>(width * charsPerPixel))
            return Fail("a pixel row does not match the icon's width");
        for (int x = 0; x < width;) {
            const std::string key = row.substr(x * charsPerPixel, charsPerPixel);
            int end = x + 1;
            while (end < width && row.compare(end * charsPerPixel, charsPerPixel, key) == 0)
                ++end;
            auto colour = colours.find(key);
            if (colour == colours.end())
                return Fail("a pixel names no colour");
            if (colour->second != "None") {
                auto& rectangles = shapes[colour->second];
                bool grown = false;
                for (auto& r : rectangles) {
                    if (r.x == x && r.width == end - x && r.y + r.height == y) {
                        ++r.height;
                        grown = true;
                        break;
                    }
                }
                if (!grown)
                    rectangles.push_back({x, y, end - x, 1});
            }
            x = end;
        }
    }

    std::printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\">\n",
                width, height, width, height);
    for (const auto& [colour, rectangles] : shapes) {
        std::printf("  <path fill=\"%s\" d=\"", colour.c_str());
        for (const auto& r : rectangles)
            std::printf("M%d %dh%dv%dh%dz", r.x, r.y, r.width, r.height, -r.width);
        std::printf("\"/>\n");
    }
    std::printf("</svg>\n");
    return 0;
}
