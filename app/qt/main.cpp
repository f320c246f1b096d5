#include <clocale>

#include "printer/port_action.h"
#include "qt/application.h"

int main(int argc, char* argv[])
{
    // The receipt writes date and time in the user's regional formats.
    std::setlocale(LC_TIME, "");
    rq::SetActionProgram("rq4700-teste");
    return rq::RunApplication(argc, argv);
}
