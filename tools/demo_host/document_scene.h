// The demo's second scene: a user builds a report document on a universe,
// answers its prompt, saves it to a corporate folder, finds it in the folder
// listing and reads it back.
#ifndef TESSARAN_DEMO_DOCUMENT_SCENE_H
#define TESSARAN_DEMO_DOCUMENT_SCENE_H

#include <string>

namespace demo {

void BuildSaveAndReadDocument(const std::string& user, const std::string& password);

}  // namespace demo

#endif  // TESSARAN_DEMO_DOCUMENT_SCENE_H
