// The roster's version-2 fighters by index.
#include "normal/Fighter2.h"

#include "normal/Fighter00.h"
#include "normal/Fighter01.h"
#include "normal/Fighter02.h"
#include "normal/Fighter03.h"
#include "normal/Fighter04.h"
#include "normal/Fighter05.h"
#include "normal/Fighter06.h"
#include "normal/Fighter07.h"
#include "normal/Fighter08.h"
#include "normal/Fighter09.h"

// Turns an index from 0 to 9 into a new, initialised fighter, or null for another index or a
// failed init.
FighterBase* Fighter2::create(int type) {
    FighterBase* fighter = nullptr;
    switch (type) {
    case 0: fighter = new Fighter00(); break;
    case 1: fighter = new Fighter01(); break;
    case 2: fighter = new Fighter02(); break;
    case 3: fighter = new Fighter03(); break;
    case 4: fighter = new Fighter04(); break;
    case 5: fighter = new Fighter05(); break;
    case 6: fighter = new Fighter06(); break;
    case 7: fighter = new Fighter07(); break;
    case 8: fighter = new Fighter08(); break;
    case 9: fighter = new Fighter09(); break;
    default: return nullptr;
    }
    if (!fighter->init()) {
        // No autorelease has been requested yet, so the reference from new is given up here.
        fighter->release();
        return nullptr;
    }
    // The caller gets no reference of its own: it must retain the fighter or add it to a parent to
    // keep it.
    fighter->autorelease();
    return fighter;
}
