// Loading a repository description (XML) into a new repository: the demo
// host's embedded repository and the sample repository of the tests.
//
// The root element <repository cms="..."> holds, in any order, elements
// that each make one object, referring to each other by `key`:
//   <user key name [locale timezone product-locale viewing-locale]>
//       (with <attribute name value/> children), also making the user's
//       favorites folder, inbox and personal-category root, reachable as
//       "<key>:favorites", "<key>:inbox" and "<key>:categories";
//   <group key name [members="k k" subgroups="k k"]>, <member group user/>;
//   <folder key name parent>, <document key kind name parent [description
//       keywords]> with <file name [encoding="base64"]>content</file> children;
//   <category key name parent [documents="k k"]>, <personal-category key name
//       user [parent] [documents]>; <universe key name [parent description]>;
//   <dashboard-page key name parent> with an optional <content> child;
//   <program key name parent>; <event key name>;
//   <application-object key kind name>; <right principal object right answer/>.
// Any object element may carry <property name value [type=text|int|bool|
// double|date]/> children. Fixed keys: everyone (1), administrators (2),
// administrator (12), corporate (23), corporate-categories (45),
// universes (25), application (4).
//
// The file holds no secret: passwords come from the host through
// `passwordOf` (users without one can log on only with registered tokens).
// A description that does not parse, names an unknown element or refers to
// an unknown key throws RepositoryError with the element's name.
#ifndef SDK_SAMPLE_SAMPLE_LOADER_H
#define SDK_SAMPLE_SAMPLE_LOADER_H

#include <functional>
#include <optional>
#include <string>

#include "sdk/repository/repository.h"

namespace sdk {

using PasswordSource = std::function<std::optional<std::string>(const std::string& userName)>;

RepositoryPtr LoadRepositoryDescription(const std::string& xmlText, const PasswordSource& passwordOf);
RepositoryPtr LoadRepositoryFile(const std::string& path, const PasswordSource& passwordOf);

}  // namespace sdk

#endif  // SDK_SAMPLE_SAMPLE_LOADER_H
