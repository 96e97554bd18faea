/*
 * Turns an XML repository description into a populated repository. LoadRepositoryFile reads a file
 * and passes its text to LoadRepositoryDescription. That function parses the text, checks for a
 * <repository> root and creates a RepositoryBuilder carrying the root's cms name. It then runs a
 * Loader over the root's child elements in document order. Loader maps each element to a builder
 * call and records the returned id under the element's key for later references. Every description
 * error goes through Fail as an InvalidArgument RepositoryError.
 */
#include "sdk/sample/sample_loader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "lqxmlparser/lqxmlparser.h"
#include "sdk/testing/repository_builder.h"

namespace sdk {

namespace {

using testing::ObjectSpec;
using testing::RepositoryBuilder;
using zq_xml::XMLElement;

// Gives every description error one error kind and the common message prefix; it never returns.
[[noreturn]] void Fail(const std::string& message) {
  throw RepositoryError(ErrorKind::InvalidArgument, "Repository description: " + message);
}

// value starts out as fallback, so fallback is what comes back unless getAttribute writes the
// attribute's text into it.
std::string Attr(const XMLElement& e, const char* name, const std::string& fallback = std::string()) {
  zq_utf8string value(fallback);
  e.getAttribute(name, value);
  return value.str();
}

std::string RequiredAttr(const XMLElement& e, const char* name) {
  zq_utf8string value;
  if (!e.getAttribute(name, value)) Fail("<" + e.tagName().str() + "> needs the attribute '" + name + "'.");
  return value.str();
}

// An absent or empty attribute yields fallback, so a missing locale gives 1024. Text that
// ParseNumber rejects, or that lies outside the int32 range, fails. Checking the range on the
// double keeps the cast defined, and the cast drops any fraction toward zero.
std::int32_t Number(const XMLElement& e, const char* name, std::int32_t fallback) {
  const std::string text = Attr(e, name);
  if (text.empty()) return fallback;
  auto n = ParseNumber(text);
  if (!n || *n < -2147483648.0 || *n > 2147483647.0) Fail("'" + text + "' is not a number.");
  return static_cast<std::int32_t>(*n);
}

// Splits on runs of whitespace, so "a  b c" gives three words and an empty attribute gives none.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Skips child nodes whose toElement is null; with no tag every element child is taken, in document
// order.
std::vector<const XMLElement*> Children(const XMLElement& e, const char* tag = nullptr) {
  std::vector<const XMLElement*> out;
  for (std::size_t i = 0; i < e.childCount(); ++i) {
    const XMLElement* child = e.child(i)->toElement();
    if (child && (tag == nullptr || child->tagName() == tag)) out.push_back(child);
  }
  return out;
}

// Shifts six bits per character into buffer and emits a byte whenever eight are pending. Four
// characters give 24 bits and three bytes; two give 12 bits, one byte and four dropped bits.
// Padding and whitespace are skipped wherever they appear.
std::vector<unsigned char> DecodeBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    const std::size_t v = kAlphabet.find(c);
    if (v == std::string::npos) Fail("a file's base64 content holds '" + std::string(1, c) + "'.");
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// bool needs no number: only "true", "1" and "-1" give true. int, double and date fail, naming the
// property, when value does not parse.
Value TypedValue(const XMLElement& e) {
  const std::string type = Attr(e, "type", "text");
  const std::string text = Attr(e, "value");
  if (type == "text") return Value(text);
  auto n = ParseNumber(text);
  if (type == "bool") return Value(text == "true" || text == "1" || text == "-1");
  if (!n) Fail("the property '" + Attr(e, "name") + "' has no number.");
  if (type == "int") return Value(static_cast<std::int32_t>(*n));
  if (type == "double") return Value(*n);
  if (type == "date") return Value(Date{*n});
  Fail("unknown property type '" + type + "'.");
}

// Holds the key-to-id map for one load, seeded with the fixed keys of the built-in objects. ref
// resolves parents, owners, members and principals through this map. A key exists only once its
// element has been processed, so a reference must follow the element that defines it.
class Loader {
 public:
  Loader(RepositoryBuilder& builder, const PasswordSource& passwordOf)
      : b_(builder), passwordOf_(passwordOf) {
    keys_ = {{"everyone", ids::kEveryoneGroup},
             {"administrators", ids::kAdministratorsGroup},
             {"administrator", ids::kAdministratorUser},
             {"corporate", ids::kCorporateRoot},
             {"corporate-categories", ids::kCorporateCategoryRoot},
             {"universes", ids::kUniverseRoot},
             {"application", ids::kApplicationRoot}};
  }

  void load(const XMLElement& root) {
    for (const XMLElement* e : Children(root)) element(*e);
  }

 private:
  std::int32_t ref(const std::string& key) const {
    auto it = keys_.find(key);
    if (it == keys_.end()) Fail("no object has the key '" + key + "'.");
    return it->second;
  }

  // Elements without a key are still created but cannot be referred to; reusing any key, a fixed
  // one included, fails.
  void remember(const XMLElement& e, std::int32_t id) {
    const std::string key = Attr(e, "key");
    if (key.empty()) return;
    if (!keys_.emplace(key, id).second) Fail("the key '" + key + "' is used twice.");
  }

  // keywords is stored before the <property> children, so a property of the same name replaces it.
  // Without an owner attribute the spec keeps its default owner.
  ObjectSpec spec(const XMLElement& e, const char* progId, std::int32_t parent) {
    ObjectSpec s;
    s.progId = progId;
    s.title = RequiredAttr(e, "name");
    s.parentId = parent;
    s.description = Attr(e, "description");
    if (const std::string keywords = Attr(e, "keywords"); !keywords.empty()) {
      s.properties.set(props::kKeyword, Value(keywords));
    }
    if (const std::string owner = Attr(e, "owner"); !owner.empty()) s.ownerId = ref(owner);
    for (const XMLElement* p : Children(e, "property"))
      s.properties.set(RequiredAttr(*p, "name"), TypedValue(*p));
    return s;
  }

  // Keys "a b" set entries 1 and 2 to the ids of a and b and the total to 2; an empty list sets
  // only a total of 0.
  void idList(PropertyBag& list, const std::string& keys) {
    std::int32_t n = 0;
    for (const std::string& key : Words(keys)) list.set(std::to_string(++n), Value(ref(key)));
    list.set(props::kTotal, Value(n));
  }

  // member and right only change existing objects; the other tags create one object and record its
  // key. Only universe, event and application-object can do without a parent key.
  void element(const XMLElement& e) {
    const std::string tag = e.tagName().str();
    if (tag == "user") return user(e);
    if (tag == "group") {
      std::vector<std::int32_t> members, subgroups;
      for (const auto& k : Words(Attr(e, "members"))) members.push_back(ref(k));
      for (const auto& k : Words(Attr(e, "subgroups"))) subgroups.push_back(ref(k));
      return remember(e, b_.group(RequiredAttr(e, "name"), members, subgroups));
    }
    if (tag == "member") return b_.addMember(ref(RequiredAttr(e, "group")), ref(RequiredAttr(e, "user")));
    if (tag == "folder")
      return remember(e, b_.add(spec(e, progids::kFolder, ref(RequiredAttr(e, "parent")))));
    if (tag == "document") return document(e);
    if (tag == "category" || tag == "personal-category") return category(e, tag == "category");
    if (tag == "universe") {
      return remember(e, b_.add(spec(e, progids::kUniverse, ref(Attr(e, "parent", "universes")))));
    }
    if (tag == "dashboard-page") {
      ObjectSpec s = spec(e, progids::kDashboardPage, ref(RequiredAttr(e, "parent")));
      for (const XMLElement* c : Children(e, "content"))
        s.properties.set(props::kData, Value(c->textContent().str()));
      return remember(e, b_.add(std::move(s)));
    }
    if (tag == "program")
      return remember(e, b_.add(spec(e, progids::kProgram, ref(RequiredAttr(e, "parent")))));
    if (tag == "event") {
      ObjectSpec s = spec(e, progids::kEvent, ids::kEventsRoot);
      // An event gets date 0 unless a <property> already set one.
      if (!s.properties.find(props::kDate)) s.properties.set(props::kDate, Value(Date{0}));
      return remember(e, b_.add(std::move(s)));
    }
    if (tag == "application-object") {
      const std::string kind = RequiredAttr(e, "kind");
      const std::string progId = std::string(progids::kPrefix) + kind;
      ObjectSpec s = spec(e, progId.c_str(), ids::kApplicationRoot);
      s.properties.set(props::kKind, Value(kind));
      return remember(e, b_.add(std::move(s)));
    }
    if (tag == "right") {
      return b_.grant(ref(RequiredAttr(e, "principal")), ref(RequiredAttr(e, "object")),
                      Number(e, "right", 0), Number(e, "answer", 1));
    }
    Fail("unknown element <" + tag + ">.");
  }

  void user(const XMLElement& e) {
    testing::UserSpec s;
    s.name = RequiredAttr(e, "name");
    s.locale = Number(e, "locale", 1024);
    s.timeZone = Number(e, "timezone", 0);
    s.productLocale = Number(e, "product-locale", 1024);
    s.viewingLocale = Number(e, "viewing-locale", 1024);
    for (const XMLElement* a : Children(e, "attribute"))
      s.attributes[RequiredAttr(*a, "name")] = Attr(*a, "value");
    // An empty PasswordSource is never called.
    auto password = passwordOf_ ? passwordOf_(s.name) : std::nullopt;
    // Without a password from the host the user gets a random one nobody knows.
    s.password = password ? *password : RandomHex(32);
    const testing::UserIds made = b_.user(s);
    // The personal roots go under derived keys; category looks up "<key>:categories" among them.
    remember(e, made.user);
    const std::string key = Attr(e, "key");
    if (!key.empty()) {
      keys_[key + ":favorites"] = made.favorites;
      keys_[key + ":inbox"] = made.inbox;
      keys_[key + ":categories"] = made.personalCategories;
    }
  }

  void document(const XMLElement& e) {
    const std::string kind = RequiredAttr(e, "kind");
    // A kind containing a dot is used as the full ProgID; otherwise the prefix is put in front of
    // it.
    const std::string progId =
        kind.find('.') == std::string::npos ? std::string(progids::kPrefix) + kind : kind;
    ObjectSpec s = spec(e, progId.c_str(), ref(RequiredAttr(e, "parent")));
    for (const XMLElement* f : Children(e, "file")) {
      AttachedFile file;
      // An unnamed file takes the document's title; text content is stored byte for byte unless
      // encoding is base64.
      file.name = Attr(*f, "name", s.title);
      const std::string content = f->textContent().str();
      if (Attr(*f, "encoding") == "base64") {
        file.bytes = DecodeBase64(content);
      } else {
        file.bytes.assign(content.begin(), content.end());
      }
      s.files.push_back(std::move(file));
    }
    remember(e, b_.add(std::move(s)));
  }

  void category(const XMLElement& e, bool corporate) {
    // A personal category without a parent key goes under the named user's "<user>:categories"
    // root, so that user must come earlier.
    std::int32_t parent = 0;
    if (corporate) {
      parent = ref(Attr(e, "parent", "corporate-categories"));
    } else {
      const std::string parentKey = Attr(e, "parent");
      parent = ref(parentKey.empty() ? RequiredAttr(e, "user") + ":categories" : parentKey);
    }
    ObjectSpec s = spec(e, corporate ? progids::kCategory : progids::kPersonalCategory, parent);
    if (!corporate) {
      // The parent record's owner replaces any owner attribute, so nested personal categories stay
      // with one user.
      if (RecordPtr root = b_.repository()->find(parent)) s.ownerId = root->ownerId;
    }
    idList(s.properties.childBag(props::kDocuments), Attr(e, "documents"));
    remember(e, b_.add(std::move(s)));
  }

  RepositoryBuilder& b_;
  const PasswordSource& passwordOf_;
  std::map<std::string, std::int32_t> keys_;
};

}  // namespace

RepositoryPtr LoadRepositoryDescription(const std::string& xmlText, const PasswordSource& passwordOf) {
  zq_xml::XMLDocument document = zq_xml::XMLFactory::createDOMDocument();
  // Both a parse failure and a missing root element report the parser's error text and line.
  if (!document.parse(zq_utf8string(xmlText)) || document.documentElement() == nullptr) {
    Fail("the XML does not parse: " + document.errorText().str() + " (line " +
         std::to_string(document.errorLine()) + ").");
  }
  const XMLElement& root = *document.documentElement();
  if (root.tagName() != "repository") Fail("the root element must be <repository>.");
  RepositorySettings settings;
  settings.cmsName = Attr(root, "cms");
  RepositoryBuilder builder(settings);
  Loader(builder, passwordOf).load(root);
  return builder.repository();
}

RepositoryPtr LoadRepositoryFile(const std::string& path, const PasswordSource& passwordOf) {
  // Reads the whole file in binary mode; a file that cannot be opened is NotFound rather than
  // InvalidArgument.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw RepositoryError(ErrorKind::NotFound, "The repository description '" + path + "' cannot be read.");
  std::ostringstream text;
  text << in.rdbuf();
  return LoadRepositoryDescription(text.str(), passwordOf);
}

}  // namespace sdk
