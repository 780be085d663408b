// The built-in drive: from Tokyo Station through Ginza and Tsukiji to the bay, a break at
// Odaiba, back over the Rainbow Bridge with the Shibaura loop, up past Tokyo Tower and Roppongi
// to Shibuya and Shinjuku, across to Ochanomizu and Akihabara, and back by Kanda and Nihonbashi.
// Stops at traffic lights, heights from the waterfront to the Shinjuku plateau and the bridge.
#include "sim/route.h"

namespace orbiline::sim {

const std::vector<RoutePoint>& default_route() {
    // latitude, longitude, height m, speed km/h to the next point, pause s on arrival
    static const std::vector<RoutePoint> kRoute{
        {35.68124, 139.76470, 4, 35, 0, "TOKYO"},     // Tokyo Station, Marunouchi side
        {35.68380, 139.75930, 5, 50, 25, ""},         // Wadakuramon
        {35.67780, 139.75860, 6, 50, 0, ""},          // Babasakimon
        {35.67390, 139.75960, 5, 35, 30, ""},         // Hibiya crossing
        {35.67170, 139.76500, 4, 35, 35, "GINZA"},    // Ginza 4-chome
        {35.66780, 139.77080, 3, 50, 0, ""},          // Tsukiji
        {35.66380, 139.77380, 9, 50, 0, ""},          // Kachidoki Bridge
        {35.65880, 139.77680, 4, 55, 25, ""},         // Kachidoki
        {35.65200, 139.78300, 4, 60, 0, ""},          // Harumi
        {35.64940, 139.79200, 5, 60, 30, ""},         // Toyosu
        {35.63600, 139.79100, 5, 60, 0, ""},          // Ariake
        {35.62900, 139.77600, 6, 35, 0, ""},          // Odaiba seaside park
        {35.62690, 139.77520, 5, 20, 150, "ODAIBA"},  // Odaiba, parked
        {35.63000, 139.77100, 15, 60, 0, ""},         // ramp up to the bridge
        {35.63350, 139.76900, 40, 60, 0, ""},         // Rainbow Bridge, east tower
        {35.63650, 139.76370, 52, 60, 0, ""},         // mid-span
        {35.63950, 139.75950, 45, 60, 0, ""},         // west tower
        {35.64200, 139.75650, 30, 50, 0, ""},         // into the Shibaura loop
        {35.64450, 139.75550, 22, 40, 0, ""},        {35.64520, 139.75820, 15, 40, 0, ""},
        {35.64330, 139.75920, 9, 40, 0, ""},        // out of the loop
        {35.64150, 139.75350, 4, 50, 30, ""},       // Shibaura
        {35.64580, 139.74750, 5, 50, 30, ""},       // Tamachi
        {35.65860, 139.74540, 18, 35, 0, "TOWER"},  // Shiba Park, Tokyo Tower
        {35.66300, 139.74380, 25, 35, 30, ""},      // Kamiyacho
        {35.66280, 139.73140, 32, 35, 35, ""},      // Roppongi crossing
        {35.65930, 139.72410, 20, 50, 0, ""},       // Nishi-Azabu
        {35.65800, 139.70160, 15, 25, 40, ""},      // Shibuya
        {35.66950, 139.70520, 30, 35, 30, ""},      // Omotesando
        {35.68300, 139.70200, 38, 50, 0, ""},       // Yoyogi
        {35.69000, 139.69500, 40, 35, 35, ""},      // Shinjuku west side
        {35.69130, 139.70530, 36, 50, 0, ""},       // Shinjuku 3-chome
        {35.68600, 139.73000, 30, 50, 30, ""},      // Yotsuya
        {35.69300, 139.73500, 20, 50, 0, ""},       // Ichigaya
        {35.70200, 139.74500, 8, 50, 30, ""},       // Iidabashi
        {35.70200, 139.75300, 8, 50, 0, ""},        // Suidobashi
        {35.69950, 139.76500, 18, 40, 0, ""},       // Ochanomizu
        {35.69840, 139.77310, 5, 35, 35, "AKIBA"},  // Akihabara
        {35.69180, 139.77090, 6, 40, 25, ""},       // Kanda
        {35.68390, 139.77450, 4, 40, 30, ""},       // Nihonbashi
        {35.68130, 139.76980, 4, 25, 0, ""},        // Tokyo Station, Yaesu side
        {35.68124, 139.76470, 4, 0, 30, ""},        // Tokyo Station, Marunouchi side
    };
    return kRoute;
}

}  // namespace orbiline::sim
