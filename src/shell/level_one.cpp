// The first level: its waves, the frames of its phases and its boss.
#include "core/level_def.h"

namespace zavok {

namespace {

// Waves that make something in the same frame do so in this order.
std::vector<Wave> Waves() {
    // The order of the rows matters where their frames coincide. Wave 26 runs alongside many
    // earlier waves although it stands last: at frame 1050 wave 4 (900 + 6 * 25) is also due, and
    // its enemy is made first. The frame given to OtherCtrl1At is one of the wrapped wave's own,
    // 150 being 100 + 2 * 25 and 5750 being 5700 + 50, so check it when changing that wave's start
    // or step.
    return {
        // wave 1
        OtherCtrl1At(PathWave(0, {{704, 19}, {-169, 3}, {-197, 194}, {701, 150}}, 0, Every(100, 300, 25)), 150, {-100, 3}),
        // wave 2
        PathWave(1, {{552, 8}, {293, 5}, {339, 249}, {-55, 105}}, 0, Every(450, 700, 50, {550})),
        ItemAt(450, 380.0f, 0),
        // wave 3
        PathWave(2, {{549, 171}, {280, 263}, {181, -13}, {-34, 72}}, 0, Every(450, 700, 50, {550})),
        // wave 4
        PathWave(3, {{190, -60}, {427, 236}, {-44, 47}, {-58, 141}}, 1, Every(900, 1200, 25)),
        // wave 5
        PathWave(5, {{-60, 48}, {396, -7}, {320, 259}, {-52, 147}}, 1, Every(1200, 1500, 50)),
        ItemAt(1200, 380.0f, 1),
        // wave 6
        PathWave(6, {{68, -66}, {100, 250}, {436, 8}, {502, 245}}, 2, Every(1600, 1900, 50)),
        // wave 7
        PathWave(7, {{450, 20}, {-42, 4}, {-44, 70}, {450, 63}}, 3, Every(2000, 2300, 50)),
        // wave 8
        PathWave(7, {{453, 90}, {-39, 100}, {-41, 120}, {453, 130}}, 3, Every(2350, 2650, 50)),
        // wave 9
        PathWave(8, {{396, 13}, {195, 49}, {237, 361}, {-26, 6}}, 3, Every(2750, 3050, 50)),
        ItemAt(2750, 380.0f, 1),
        // wave 10
        PathWave(8, {{405, 198}, {204, 162}, {246, -150}, {-17, 155}}, 3, Every(2750, 3050, 50)),
        // wave 11
        PathWave(9, {{34, -62}, {29, 273}, {300, 179}, {278, -86}}, 4, Every(3150, 3500, 25)),
        // wave 12
        PathWave(9, {{385, 32}, {95, 26}, {273, 191}, {-45, 106}}, 5, Every(3600, 3900, 50)),
        // wave 13
        PathWave(9, {{401, 106}, {111, 202}, {289, 37}, {-29, 32}}, 5, Every(3600, 3900, 50)),
        // wave 14
        PathWave(9, {{153, -48}, {151, 51}, {173, 142}, {-27, 142}}, 6, Every(3900, 4200, 50)),
        ItemAt(3900, 380.0f, 0),
        // wave 15
        PathWave(9, {{-52, 28}, {103, 24}, {199, 47}, {303, 106}}, 2, Every(4300, 4600, 50)),
        // wave 16
        PathWave(9, {{-58, 141}, {97, 155}, {293, 192}, {297, -17}}, 2, Every(4300, 4600, 50)),
        // wave 17
        PathWave(9, {{364, 102}, {262, 198}, {107, 1}, {-20, 130}}, 2, Every(4700, 5100, 50)),
        // wave 18
        PathWave(9, {{363, 134}, {261, 38}, {106, 235}, {-21, 106}}, 2, Every(4700, 5100, 50)),
        // wave 19
        PathWave(9, {{333, 25}, {43, 15}, {38, 132}, {339, 121}}, 0, Every(5200, 5650, 50, {5500})),
        // wave 20
        PathWave(9, {{-9, 25}, {281, 15}, {286, 132}, {-15, 121}}, 0, Every(5200, 5600, 50)),
        ItemAt(5250, 380.0f, 1),
        // wave 21
        OtherCtrl1At(PathWave(0, {{704, 19}, {-169, 3}, {-197, 194}, {701, 132}}, 3, Every(5700, 6100, 50, {5900})), 5750, {-100, 3}),
        // wave 22
        PathWave(5, {{-60, 48}, {396, -7}, {220, 259}, {-52, 137}}, 3, Every(5700, 6100, 50)),
        // wave 23
        StraightWave(10, 360.0f, 120.0f, 1.0f, 1, Every(6200, 6400, 50), 20.0f),
        // wave 24
        StraightWave(10, 360.0f, 60.0f, 1.0f, 1, Every(6200, 6400, 50), 20.0f),
        // wave 25
        StraightWave(10, 360.0f, 180.0f, 1.0f, 1, Every(6200, 6400, 50), 20.0f),
        // wave 26
        StraightWave(11, 370.0f, 200.0f, 1.5f, 7, {650, 1050, 1650, 2050, 2650, 3050, 3650, 4050, 4650}),
    };
}

}  // namespace

// The level is built on the first call and lives until the program ends. It has to be static,
// because GameLevels hands out its address and the game goes on reading the level through that
// pointer.
const LevelDef& LevelOne() {
    // The boss moves and can be hit from the same frame, bossFrom, which comes after the last
    // wave. Each outline that meets it costs 10 energy, so 10000 lasts for 1000 of them, or 500
    // shots whose spark and flame both meet it. HitBoss checks for energy at or below zero even
    // before bossFrom, so the boss must start above zero or the first shot would end the level.
    static const LevelDef level{
        .introText = "LEVEL 1",
        .timetable = Expand(Waves()),
        .doublePaceAfter = 6549,
        .redSkyFrom = 7300,
        .warpFrames = {7320, 7340},
        .bossFrom = 7500,
        .bossEnergy = 10000,
    };
    return level;
}

}  // namespace zavok
