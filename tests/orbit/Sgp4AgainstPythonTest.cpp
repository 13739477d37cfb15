#include <iostream>

#include <gtest/gtest.h>

#include "orbit/PythonSgp4States.h"

namespace {

// Three days either side of each epoch, every 20 minutes.
const char* const SETS[] = {
    // The verification file's eccentric orbit, and two of its ordinary ones.
    "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n"
    "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667\n",
    "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985\n"
    "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774\n",
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n",
    // Like the ISS, like a sun-synchronous cubesat, and one with its perigee at 203 km.
    "1 25544U 98067A   24061.50000000  .00016717  00000-0  30183-3 0  9998\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815308443217\n",
    "1 43017U 17073E   24100.25000000  .00002182  00000-0  15678-3 0  9990\n"
    "2 43017  97.6122 160.3310 0011745 112.4387 247.8081 14.91234567345679\n",
    "1 99901U 24001A   24200.75000000  .00120000  12345-4  95000-3 0  9994\n"
    "2 99901  51.6400  10.0000 0005000  90.0000 270.0000 16.25000000 12344\n",
};

TEST(OrbitSgp4AgainstPython, AgreesWithin1MetreForThreeDaysEitherSideOfTheEpoch)
{
    std::string input;
    for (const char* set : SETS)
        input += std::string(set) + "-4320 4320 20\n";
    const std::vector<PythonSgp4States> sets = ReadPythonSgp4States(PythonSgp4(input));
    ASSERT_EQ(sets.size(), std::size(SETS));
    const double largest = ExpectSameAsPythonSgp4(sets);
    std::cout << "largest position difference from python3-sgp4: " << largest * 1e6 << " mm\n";
}

} // namespace
