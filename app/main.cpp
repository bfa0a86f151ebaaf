/*
 * Starts the Qt application, sets it up, then runs the program.
 */
#include "app/application.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitApplication(app);
    return RunProgram(app);
}
