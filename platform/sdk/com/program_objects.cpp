/*
 * Maps ISBinaryProgram and ISEventTrigger onto the properties of an owning working object. The
 * text properties live in the processing-info bag and go through getText and putText, which run
 * inside BoundObject's Call. The environment variables form a list bag nested under processing
 * info. Trigger asks the repository to fire a stored event, then writes the returned date into
 * both the working and the original property sets.
 */
#include "sdk/com/program_objects.h"

#include "sdk/com/id_lists.h"

namespace sdk {

namespace {

// These are bag paths from the object's root: the processing-info bag, and the environment list
// inside it.
const std::vector<std::string> kProcessing{props::kProcessingInfo};
const std::vector<std::string> kEnvironment{props::kProcessingInfo, props::kEnvironment};

// The texts of a VT_ARRAY | VT_BSTR or VT_ARRAY | VT_VARIANT array.
std::vector<std::string> TextsOf(const VARIANT& raw) {
  const VARIANT& v = Dereferenced(raw);
  SAFEARRAY* array = nullptr;
  // A by-reference array is reached through pparray, and a null pparray counts as no array at all.
  if ((v.vt & VT_ARRAY) != 0) array = (v.vt & VT_BYREF) != 0 ? (v.pparray ? *v.pparray : nullptr) : v.parray;
  const VARTYPE element = v.vt & VT_TYPEMASK;
  if (array == nullptr || (element != VT_BSTR && element != VT_VARIANT)) {
    throw RepositoryError(ErrorKind::InvalidArgument, "The environment must be an array of texts.");
  }
  // The bounds start as an empty range (0 to -1), so the loop reads nothing if the bound calls
  // fail; an array with bounds 1 to 3 gives three texts.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  std::vector<std::string> out;
  for (LONG i = lower; i <= upper; ++i) {
    CComVariant item;
    if (element == VT_BSTR) {
      BSTR text = nullptr;
      // SafeArrayGetElement hands back a copy of the BSTR, which is why it is freed after
      // conversion.
      if (FAILED(SafeArrayGetElement(array, &i, &text))) throw std::bad_alloc();
      out.push_back(ToUtf8(text));
      SysFreeString(text);
      continue;
    }
    if (FAILED(SafeArrayGetElement(array, &i, &item))) throw std::bad_alloc();
    // Elements of VARIANT arrays are converted to text, so an integer 5 becomes "5"; an element
    // that cannot be converted raises InvalidArgument.
    if (FAILED(item.ChangeType(VT_BSTR))) {
      throw RepositoryError(ErrorKind::InvalidArgument, "The environment must be an array of texts.");
    }
    out.push_back(ToUtf8(item.bstrVal));
  }
  return out;
}

}  // namespace

HRESULT BinaryProgramObject::getText(const char* operation, const char* property, BSTR* out) {
  return Call(operation, property, [&](WorkingObject& o) {
    PutText(TextIn(o, kProcessing, property), out);
    return S_OK;
  });
}

HRESULT BinaryProgramObject::putText(const char* operation, const char* property, BSTR text) {
  return Call(operation, property, [&](WorkingObject& o) {
    // EnsureBag creates the processing bag when it is missing, so the first write on a fresh
    // object succeeds.
    EnsureBag(o, kProcessing).set(property, Value(ToUtf8(text)));
    return S_OK;
  });
}

HRESULT BinaryProgramObject::get_WorkingDirectory(BSTR* dir) {
  return getText("ISBinaryProgram::get_WorkingDirectory", props::kWorkingDir, dir);
}
HRESULT BinaryProgramObject::put_WorkingDirectory(BSTR dir) {
  return putText("ISBinaryProgram::put_WorkingDirectory", props::kWorkingDir, dir);
}
HRESULT BinaryProgramObject::get_UserName(BSTR* name) {
  return getText("ISBinaryProgram::get_UserName", props::kRunAsUser, name);
}
HRESULT BinaryProgramObject::put_UserName(BSTR name) {
  return putText("ISBinaryProgram::put_UserName", props::kRunAsUser, name);
}
HRESULT BinaryProgramObject::get_Arguments(BSTR* args) {
  return getText("ISBinaryProgram::get_Arguments", props::kArguments, args);
}
HRESULT BinaryProgramObject::put_Arguments(BSTR args) {
  return putText("ISBinaryProgram::put_Arguments", props::kArguments, args);
}

HRESULT BinaryProgramObject::put_Password(BSTR password) {
  // The password is never a call text: fault rules cannot match (or log) it.
  return Call("ISBinaryProgram::put_Password", "", [&](WorkingObject& o) {
    // Stored with kFlagEncrypted; this interface has no getter for it.
    StoreProperty(EnsureBag(o, kProcessing), props::kCredential, Value(ToUtf8(password)), kFlagEncrypted);
    return S_OK;
  });
}

HRESULT BinaryProgramObject::get_EnvironmentVars(VARIANT* vars) {
  return Call("ISBinaryProgram::get_EnvironmentVars", "", [&](WorkingObject& o) {
    RequireOut(vars);
    VariantInit(vars);
    const PropertyBag* bag = FindBag(o, kEnvironment);
    // An object with no environment bag yields an empty array rather than an error.
    const auto items = bag ? ListItems(*bag) : std::vector<const Property*>();
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
    if (array == nullptr) throw std::bad_alloc();
    for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
      // A value with no text form becomes an empty string.
      BSTR text = NewBstr(items[static_cast<std::size_t>(i)]->value.asTextForm().value_or(""));
      // SafeArrayPutElement stores its own copy of the BSTR, so the local one is freed at once.
      const HRESULT hr = SafeArrayPutElement(array, &i, text);
      SysFreeString(text);
      if (FAILED(hr)) {
        SafeArrayDestroy(array);
        throw std::bad_alloc();
      }
    }
    // The array passes to the caller's VARIANT, and the caller then owns it.
    vars->vt = VT_ARRAY | VT_BSTR;
    vars->parray = array;
    return S_OK;
  });
}

HRESULT BinaryProgramObject::put_EnvironmentVars(VARIANT vars) {
  return Call("ISBinaryProgram::put_EnvironmentVars", "", [&](WorkingObject& o) {
    // The input is converted first, so a bad array throws before any property changes.
    const std::vector<std::string> texts = TextsOf(vars);
    PropertyBag& processing = EnsureBag(o, kProcessing);
    // Setting the environment property to a fresh bag discards the earlier list, so the new texts
    // replace it rather than add to it.
    processing.set(props::kEnvironment, Value::NewBag(), kFlagBag);
    PropertyBag& list = EnsureBag(o, kEnvironment);
    for (const std::string& text : texts) AppendListItem(list, Value(text));
    return S_OK;
  });
}

HRESULT BinaryProgramObject::get_Files(ISObjectRelativeStringIDs** files) {
  return NewView<StringListObject>("ISBinaryProgram::get_Files", files,
                                   std::vector<std::string>{props::kProcessingInfo, props::kProgramFiles});
}

HRESULT EventTriggerObject::Trigger() {
  return Call("ISEventTrigger::Trigger", "", [&](WorkingObject& o) {
    // A new, never-stored event cannot fire and raises InvalidArgument.
    if (o.isNew)
      throw RepositoryError(ErrorKind::InvalidArgument, "An event must be stored before it is triggered.");
    const Date fired = session_->repository->fireEvent(o.id());
    // Both copies take the date, so the holder's commit has nothing to redo.
    o.working.properties.set(props::kDate, Value(fired));
    o.original.properties.set(props::kDate, Value(fired));
    return S_OK;
  });
}

}  // namespace sdk
