#include <clocale>

#include "qt/application.h"

int main(int argc, char* argv[])
{
    // The receipt writes date and time in the user's regional formats.
    std::setlocale(LC_TIME, "");
    return rq::RunApplication(argc, argv);
}
