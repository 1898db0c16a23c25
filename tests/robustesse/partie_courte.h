// La partie courte des tests d'enregistrement (deux joueurs, trois moments de sauvegarde)
// et ce qui sert à la jouer dans un dossier hostile : ses états entiers, une reprise, strace,
// l'utilisateur nobody.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Les six fichiers de la sauvegarde, dans l'ordre des renommages.
extern const char* const SIX[6];

// Deux joueurs, deux échanges (un coup au but chacun au premier), puis l'arrêt.
extern const std::string PARTIE_COURTE;

using ensemble = std::map<std::string, std::string>;

// Les six fichiers ordinaires du dossier (un lien n'en est pas un) et leur contenu.
ensemble six_fichiers(const std::filesystem::path& dossier);

// Un dossier vide de plus à côté de celui du test (dossier_neuf() rend toujours le même).
std::filesystem::path dossier_a_cote(const std::filesystem::path& dossier, const std::string& nom);

// La partie courte jouée dans un dossier propre : ce que les six fichiers doivent être.
ensemble sauvegarde_de_reference(const std::filesystem::path& dossier);

// Les états entiers de la partie courte : le dossier vide, puis après chacun de ses trois
// moments (la nouvelle partie, les deux échanges), relevés en la coupant après chacun.
std::vector<ensemble> etats_de_la_partie_courte(const std::filesystem::path& dossier);

// Une reprise, puis la fin de l'entrée ; l'écran est rendu.
std::string reprendre(const std::filesystem::path& dossier);

bool strace_present();

// La commande qui joue entree dans dossier sous strace, sa sortie d'erreur à « erreurs » à côté.
std::string sous_strace(const std::filesystem::path& dossier, const std::string& options,
                        const std::filesystem::path& entree);

// Un dossier que nobody peut parcourir, et une copie du jeu qu'il peut lancer (le dépôt
// peut être dans un dossier fermé aux autres, /root).
std::filesystem::path ouvrir_a_nobody(const std::filesystem::path& dossier);

// Ce que l'écran montre d'une grille : un octet qui n'est pas un caractère imprimable
// devient « ? » (chaque case est seule entre deux tabulations : un octet de 0x80 et plus
// n'y forme jamais un caractère UTF-8 entier).
std::string a_l_ecran(std::string cases);
