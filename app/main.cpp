#include "programforms.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ProgramForms forms;
    return forms.run();
}
