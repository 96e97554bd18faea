// The catalogue "toolsmsg". Each message is here in English and French; a
// "%1" marks where the caller's argument goes (PXFormatMessage).
#include "lqtools/catalogue_texts.h"

namespace lqtools {

// findText scans these entries in order and takes the first whose number and language both match,
// so order matters only if a number and language pair appeared twice. Each language code is lower
// case to match the locale part that languageOf lowers. A number with no entry, such as 113, makes
// get_msg_locale return false with the text emptied. A number with only a French entry would not
// be found for an English locale, since the fallback looks only for "en". Texts are UTF-8 bytes;
// the lookup compares numbers and language codes only, never the texts.
const CatalogueText kToolsMessages[] = {
    // Report values.
    {64, "en", "The report returned no value."},
    {64, "fr", "Le rapport n'a renvoyé aucune valeur."},

    // Checking a user's credentials.
    {72, "en", "Logon failed: the user name or password is not valid."},
    {72, "fr", "Échec de la connexion : le nom d'utilisateur ou le mot de passe n'est pas valide."},
    {73, "en", "The user is not a member of the administrators group."},
    {73, "fr", "L'utilisateur n'est pas membre du groupe des administrateurs."},

    // Universe queries.
    {103, "en", "The universe query service was not initialized properly."},
    {103, "fr", "Le service de requêtes sur les univers n'a pas été initialisé correctement."},
    {104, "en", "The report engine context is not set."},
    {104, "fr", "Le contexte du moteur de rapports n'est pas défini."},
    {105, "en", "Could not get the content of universe %1."},
    {105, "fr", "Impossible d'obtenir le contenu de l'univers %1."},
    {106, "en", "Could not get the connection of universe %1."},
    {106, "fr", "Impossible d'obtenir la connexion de l'univers %1."},
    {107, "en", "An unexpected error occurred while reading the universe content."},
    {107, "fr", "Une erreur inattendue s'est produite pendant la lecture du contenu de l'univers."},
    {108, "en", "Could not create a new query on universe %1."},
    {108, "fr", "Impossible de créer une nouvelle requête sur l'univers %1."},
    {109, "en", "An unexpected error occurred while creating the query."},
    {109, "fr", "Une erreur inattendue s'est produite pendant la création de la requête."},
    {110, "en", "Context values needed to generate the SQL are missing."},
    {110, "fr", "Des valeurs de contexte nécessaires à la génération du SQL sont manquantes."},
    {111, "en", "Some prompts of the query have no answer."},
    {111, "fr", "Certaines invites de la requête n'ont pas de réponse."},
    {112, "en", "Could not generate SQL from the query. %1"},
    {112, "fr", "Impossible de générer le SQL de la requête. %1"},
    {114, "en", "An unexpected error occurred while generating the SQL."},
    {114, "fr", "Une erreur inattendue s'est produite pendant la génération du SQL."},
    {115, "en", "No SQL statement was generated for the query."},
    {115, "fr", "Aucune instruction SQL n'a été générée pour la requête."},
    {116, "en", "The query generated more than one SQL statement."},
    {116, "fr", "La requête a généré plus d'une instruction SQL."},
    {117, "en", "An unexpected error occurred while reading the universe connection."},
    {117, "fr", "Une erreur inattendue s'est produite pendant la lecture de la connexion de l'univers."},

    // Result sets of the connection server: 121 to 125 follow the result
    // set's status 0 to 4.
    {121, "en", "The statement has not been executed yet."},
    {121, "fr", "L'instruction n'a pas encore été exécutée."},
    {122, "en", "The result set is not ready."},
    {122, "fr", "Le jeu de résultats n'est pas prêt."},
    {123, "en", "Could not create a connection server job for the statement."},
    {123, "fr", "Impossible de créer une tâche du serveur de connexions pour l'instruction."},
    {124, "en", "Could not describe the columns of the statement."},
    {124, "fr", "Impossible de décrire les colonnes de l'instruction."},
    {125, "en", "The statement could not be executed."},
    {125, "fr", "L'instruction n'a pas pu être exécutée."},
    {126, "en", "An unexpected error occurred while reading the column descriptions."},
    {126, "fr", "Une erreur inattendue s'est produite pendant la lecture de la description des colonnes."},
    {127, "en", "The connection server reported an error: %1"},
    {127, "fr", "Le serveur de connexions a signalé une erreur : %1"},
    {128, "en", "Could not read the field: there is no current row, or an unexpected error occurred."},
    {128, "fr",
     "Impossible de lire le champ : il n'y a pas de ligne courante, ou une erreur inattendue s'est "
     "produite."},
    {129, "en", "The result set is not positioned on a row."},
    {129, "fr", "Le jeu de résultats n'est pas positionné sur une ligne."},
    {130, "en", "The column index is out of range."},
    {130, "fr", "L'indice de colonne est hors limites."},
    {131, "en", "The data type of the column does not match the requested type."},
    {131, "fr", "Le type de données de la colonne ne correspond pas au type demandé."},
    {132, "en", "Could not fetch the next rows of the result; the rows read so far are not all of them."},
    {132, "fr",
     "Impossible de lire les lignes suivantes du résultat ; les lignes déjà lues ne sont pas toutes les "
     "lignes."},

    // Scheduling: the job folder's title, the job program's title and the
    // program's task name.
    {133, "en", "Tessaran Jobs"},
    {133, "fr", "Travaux Tessaran"},
    {134, "en", "Tessaran Job Program"},
    {134, "fr", "Programme des travaux Tessaran"},
    {138, "en", "Run a scheduled Tessaran job"},
    {138, "fr", "Exécuter un travail Tessaran planifié"},

    // Repository documents and dashboards.
    {135, "en", "The document with id %1 could not be found."},
    {135, "fr", "Le document d'identifiant %1 est introuvable."},
    {141, "en", "An object with the same name already exists."},
    {141, "fr", "Un objet portant le même nom existe déjà."},
    {148, "en", "The dashboard structure was modified by another user."},
    {148, "fr", "La structure du tableau de bord a été modifiée par un autre utilisateur."},
};

// The header declares the array without a bound, so its size is known only in this file; the whole
// array's size divided by one entry's gives the count, here 35 messages in two languages, 70
// entries. findText uses it as its loop limit, and adding or removing entries updates it with no
// other change.
const std::size_t kToolsMessageCount = sizeof kToolsMessages / sizeof kToolsMessages[0];

}  // namespace lqtools
