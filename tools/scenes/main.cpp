// gen-scenes <assets-src dir> <output dir>
//   Makes the sky, rock, cloud, explosion and title pictures and the two fonts.
//   Runs after gen-sprites into the same folder: the title borrows the dragon
//   and fruit pictures from there.
// gen-scenes --contact-sheet <assets dir> <out.png>
//   Writes one review picture of every PNG in the folder.
// gen-scenes --icons <assets dir> <out dir>
//   Writes the program's desktop icons (icons.cpp).
#include <cstdio>
#include <cstring>
#include <string>

#include "scenes.h"

namespace scenes {
int MakeIcons(const std::string& assetsDir, const std::string& outDir);
}

int main(int argc, char** argv) {
    using namespace scenes;
    if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0) return ContactSheet(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) return MakeIcons(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-scenes <assets-src dir> <output dir>\n"
                             "       gen-scenes --contact-sheet <assets dir> <out.png>\n"
                             "       gen-scenes --icons <assets dir> <out dir>\n");
        return 2;
    }
    const std::string srcDir = argv[1], outDir = argv[2];
    Params p;
    if (!p.Load(srcDir + "/scenes/scenes.txt")) {
        std::fprintf(stderr, "gen-scenes: cannot read %s/scenes/scenes.txt\n", srcDir.c_str());
        return 1;
    }
    bool ok = true;
    auto write = [&](const char* name, const gen::Image& img) {
        if (!gen::WritePng(outDir + "/" + name, img)) {
            std::fprintf(stderr, "gen-scenes: cannot write %s/%s\n", outDir.c_str(), name);
            ok = false;
        }
    };
    write("Sky7.png", MakeSky(p));
    write("RockLayer4.png", MakeRocks(p));
    write("SkyClouds.png", MakeCloudLayer(p));
    write("Explosion.png", MakeExplosion(p));
    gen::Image img;
    if (MakeBitmapFont(p, img))
        write("funny_fonts3.png", img);
    else
        ok = false;
    if (MakeTextFont(srcDir + "/fonts/text8x16.txt", img))
        write("font8x16.png", img);
    else
        ok = false;
    if (MakeTitle(p, outDir, img))
        write("FinalTitle.png", img);
    else
        ok = false;
    return ok ? 0 : 1;
}
