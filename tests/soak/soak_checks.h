// What the soak programs check after every frame: the lists hold only their
// own objects, in the number they say.
#pragma once
#include <cstddef>
#include <string>

#include "shell/game.h"

namespace zavok::soak {

// Every object walked from the first is linked into this very list, its node
// holds it, and the walk counts as many objects as the list says it has.
// Empty string when all is well, else what is wrong.
template <typename T>
std::string CheckList(const ObjectList<T>& list, const char* name) {
    std::size_t walked = 0;
    std::string error;
    list.ForEach([&](const T& obj) {
        ++walked;
        if (!error.empty()) return;
        if (obj.link == nullptr)
            error = std::string(name) + ": an object without a node";
        else if (obj.link->owner != &list)
            error = std::string(name) + ": a removed object is still in the list";
        else if (obj.link->object.get() != &obj)
            error = std::string(name) + ": a node that holds another object";
    });
    if (error.empty() && walked != list.Size())
        error = std::string(name) + ": " + std::to_string(walked) + " objects walked, size says " +
                std::to_string(list.Size());
    return error;
}

inline std::string CheckLists(const Game& g) {
    for (const std::string& e :
         {CheckList(g.lists.enemyList, "enemyList"), CheckList(g.lists.enemyBulletList, "enemyBulletList"),
          CheckList(g.lists.playerShotList, "playerShotList"), CheckList(g.lists.explosionList, "explosionList"),
          CheckList(g.lists.fruitList, "fruitList"), CheckList(g.lists.itemList, "itemList")})
        if (!e.empty()) return e;
    return {};
}

inline std::size_t TotalObjects(const Game& g) {
    return g.lists.enemyList.Size() + g.lists.enemyBulletList.Size() + g.lists.playerShotList.Size() + g.lists.explosionList.Size() +
           g.lists.fruitList.Size() + g.lists.itemList.Size();
}

}  // namespace zavok::soak
