// Inference.cpp - the fixed list of reasons a world gives for values it
// inferred instead of reading them, and adding one to a list.
#include <macsim/macsim.h>

namespace macsim {

const std::vector<std::string>& inferenceReasons()
{
    static const std::vector<std::string> reasons = {"layout", "size",      "mode", "refresh",
                                                     "main",   "displayId", "scale"};
    return reasons;
}

void addInference(std::vector<Inference>* list, const std::string& key, const std::string& reason)
{
    for (const Inference& i : *list)
        if (i.key == key && i.reason == reason)
            return;
    list->push_back(Inference{key, reason});
}

} // namespace macsim
