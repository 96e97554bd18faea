// The framework's repository property names.
//
// A name ending in _W is wide text (UTF-16); the others are narrow (UTF-8),
// for callers that convert the name themselves. Both spellings of one
// property name the same property. They are plain global constants, as the
// framework's callers use them unqualified.
#ifndef RENDOHELPER_PROPERTY_NAMES_H
#define RENDOHELPER_PROPERTY_NAMES_H

// Wide names.
inline constexpr char16_t WP_SI_DASHBOARD_DEFAULTPAGE_W[] = u"SI_DASHBOARD_DEFAULTPAGE";
inline constexpr char16_t WP_SI_DASHBOARD_HELPID_W[] = u"SI_DASHBOARD_HELPID";
inline constexpr char16_t WP_SI_DASHBOARD_LINKTYPE_W[] = u"SI_DASHBOARD_LINKTYPE";
inline constexpr char16_t WP_SI_DASHBOARD_ORDERING_W[] = u"SI_DASHBOARD_ORDERING";
inline constexpr char16_t WP_SI_DASHBOARD_STYLE_W[] = u"SI_DASHBOARD_STYLE";
inline constexpr char16_t WP_SI_DASHBOARD_URL_W[] = u"SI_DASHBOARD_URL";
inline constexpr char16_t WP_SI_DATE_W[] = u"SI_DATE";
inline constexpr char16_t WP_SI_FORMAT_W[] = u"SI_FORMAT";
inline constexpr char16_t WP_SI_JXP_TASK_NAME_W[] = u"SI_JXP_TASK_NAME";
inline constexpr char16_t WP_SI_KEYWORD_W[] = u"SI_KEYWORD";
inline constexpr char16_t WP_SI_ML_NAME_W[] = u"SI_ML_NAME";
inline constexpr char16_t WP_SI_NUM_FOLDERS_W[] = u"SI_NUM_FOLDERS";
inline constexpr char16_t WP_SI_OWNER_W[] = u"SI_OWNER";
inline constexpr char16_t WP_SI_TOTAL_W[] = u"SI_TOTAL";
inline constexpr char16_t WP_SI_UPDATE_TS_W[] = u"SI_UPDATE_TS";

// Narrow names.
inline constexpr char WP_SI_DASHBOARD_LEVEL[] = "SI_DASHBOARD_LEVEL";
inline constexpr char WP_SI_DASHBOARD_STYLE[] = "SI_DASHBOARD_STYLE";
inline constexpr char WP_SI_DATA[] = "SI_DATA";
inline constexpr char WP_SI_MULTIPASS[] = "SI_MULTIPASS";
inline constexpr char WP_SI_NAME[] = "SI_NAME";
inline constexpr char WP_SI_NEW_JOB_ID[] = "SI_NEW_JOB_ID";
inline constexpr char WP_SI_PATH[] = "SI_PATH";

#endif  // RENDOHELPER_PROPERTY_NAMES_H
