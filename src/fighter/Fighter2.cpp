// The roster's version-2 fighters by index.
#include "fighter/Fighter2.h"

#include "fighter/Fighter00.h"
#include "fighter/Fighter01.h"
#include "fighter/Fighter02.h"
#include "fighter/Fighter03.h"
#include "fighter/Fighter04.h"
#include "fighter/Fighter05.h"
#include "fighter/Fighter06.h"
#include "fighter/Fighter07.h"
#include "fighter/Fighter08.h"
#include "fighter/Fighter09.h"
#include "fighter/FighterParts.h" // a failed init destroys the parts list here

// Turns a roster index into a concrete fighter, returned through the common base pointer so that
// callers depend on no variant header. Every listed index goes through the same
// create-and-initialise template. An index outside 0 to 9 takes the default branch and builds
// nothing, so callers must check for null.
FighterBase* Fighter2::create(int type) {
    switch (type) {
    case 0: return eng::createWithInit<Fighter00>();
    case 1: return eng::createWithInit<Fighter01>();
    case 2: return eng::createWithInit<Fighter02>();
    case 3: return eng::createWithInit<Fighter03>();
    case 4: return eng::createWithInit<Fighter04>();
    case 5: return eng::createWithInit<Fighter05>();
    case 6: return eng::createWithInit<Fighter06>();
    case 7: return eng::createWithInit<Fighter07>();
    case 8: return eng::createWithInit<Fighter08>();
    case 9: return eng::createWithInit<Fighter09>();
    default: return nullptr;
    }
}
