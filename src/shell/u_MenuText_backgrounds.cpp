// TMenuText: the background picture of the screen being built, brought in by a picture
// transition (or an overlay fade when the picture stays), and the hint texts of the
// hovered menu line in English and German.
#include <string>
#include <vector>

#include "game/u_MainGame.h"
#include "platform/text.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

// Screens that share a picture name get the same file: going from 2 to 6 asks for G-2.ZQG again,
// and only the force flag in ShowScreenBackground makes that a new transition. A screen without a
// case, such as 3 or 10, gets DEFAULT.ZQG. Screens 50 to 70 do not reach this function, because
// the caller branches off to the machine picture first.
const char* BackgroundOf(uint8_t screen) {
  switch (screen) {
    case 1: return "G-1.ZQG";
    case 2:
    case 6:
    case 7:
    case 8: return "G-2.ZQG";
    case 49: return "G-49.ZQG";
    case 99: return "G-99.ZQG";
    default: return "DEFAULT.ZQG";
  }
}

// Ties a hint to the kind of machine selected: ShowHints drops a Reel entry while
// Machine.IsReelMachine is 0 and an OtherMachine entry while it is set. Any is not tested.
enum class Only { Any, Reel, OtherMachine };

// One hint: up to three texts per language (UTF-8 here, Windows-1252 when written); "@"
// stands for the game's title.
struct HintEntry {
  // Both must match at run time: screen against CurrentScreen, and line as the index into Lines
  // whose Hovered flag is read.
  uint8_t screen, line;
  Only only;
  // Keep each list at three texts or fewer. ShowHints starts writing at slot 4 minus the size, so
  // a fourth text would land in slot 0, and a fifth would wrap the unsigned start index.
  std::vector<std::string> english, german;
};

// The lambda runs once, on the first call, so the code page conversion is not repeated per frame.
// The reference stays valid until the program ends. Both languages are held, so a language change
// needs no rebuild.
const std::vector<HintEntry>& HintTable() {
  static const std::vector<HintEntry> table = [] {
    const std::vector<std::string> backMain{"BACK TO MAIN MENU"}, zurueckMain{"ZURÜCK ZUM HAUPTMENÜ"};
    const std::vector<std::string> backSetup{"BACK TO SETUP MENU"}, zurueckSetup{"ZURÜCK ZUM MENÜ EINSTELLUNGEN"};
    std::vector<HintEntry> t = {
        {1, 1, Only::Any, {"START @ WITH THE LAST SETUP"}, {"@ MIT DER LETZTEN EINSTELLUNG STARTEN"}},
        {1, 2, Only::Any, {"CHOOSE SLOTMACHINE AND GAMEMODE, START GAME"}, {"AUTOMAT UND SPIELMODUS WÄHLEN, SPIEL STARTEN"}},
        {1, 3, Only::Any, {"SETUP LANGUAGE, GRAPHICS, SYSTEM- AND GAME-PARAMETERS"},
         {"SPRACHE-, GRAFIK-, SYSTEM- UND SPIELEINSTELLUNGEN"}},
        {1, 4, Only::Any, {"INFOS, CREDITS, MANUAL"}, {"PROGRAMMINFOS, CREDITS, ANLEITUNG"}},
        {1, 5, Only::Any, {"QUIT @ AND EXIT TO WINDOWS"}, {"@ VERLASSEN UND ZURÜCK ZU WINDOWS"}},

        {2, 1, Only::Any, backMain, zurueckMain},
        {2, 3, Only::Any, {"MODIFY GRAPHIC OPTIONS (E.G. RESOLUTION)"}, {"EINSTELLUNGEN AN DER GRAFIKDARSTELLUNG VORNEHMEN"}},
        {2, 4, Only::Any, {"MODIFY SOUND OPTIONS (SOUND ON OR OFF)"}, {"EINSTELLUNGEN AN DER SOUNDWIEDERGABE VORNEHMEN"}},
        {2, 5, Only::Any, {"MODIFY SYSTEM PARAMETERS (E.G. LANGUAGE)"},
         {"EINSTELLUNGEN AM SYSTEM (SPRACHWAHL ETC.) VORNEHMEN"}},

        {3, 1, Only::Any, backMain, zurueckMain},
        {3, 2, Only::Any, {"INFOS ABOUT THE PROGRAM (E.G. VERSION)"}, {"INFOS ÜBER PROGRAMMVERSION ETC."}},
        {3, 3, Only::Any, {"A SHORT EXPLANATION OF THE RULES AND GAME MODES"},
         {"EINE KURZE ERKLÄRUNG DER REGELN UND SPIELMODI"}},
        {3, 4, Only::Any, {"THE TEAM WHICH HAS CREATED THIS GAME"}, {"DAS TEAM, DAS DIESES SPIEL GESCHAFFEN HAT"}},

        {6, 1, Only::Any, backMain, zurueckMain},
        {6, 2, Only::Any, backSetup, zurueckSetup},
        {6, 3, Only::Any, {"CHANGE SCREEN RESOLUTION"}, {"BILDSCHIRMAUFLÖSUNG ÄNDERN"}},
        {6, 4, Only::Any,
         {"CHANGE GAMMA VALUE (BRIGHTNESS)", "LEFT MOUSEBUTTON DARKER - RIGHT MOUSEBUTTON BRIGHTER"},
         {"GAMMAWERT (HELLIGKEIT) ÄNDERN", "LINKE MAUSTASTE DUNKLER - RECHTE MAUSTASTE HELLER"}},
        {6, 7, Only::Any,
         {"DETAIL-WELTH OF THE OBJECTS.", "BE CAREFUL: THE MORE ELABORATE, THE SLOWER",
          "THE PC WILL BECOME. CHOOSE LOW ON SLOW PCS!"},
         {"DETAILSTÄRKE DER OBJEKTE.", "HINWEIS: JE DETAILLIERTER DIE OBJEKTE, DESTO LANGSAMER",
          "WIRD DER PC. WÄHLEN SIE NIEDRIG AUF LANGSAMEN SYSTEMEN!"}},
        {6, 8, Only::Any,
         {"QUALITY OF THE TEXTURES.", "IF YOU HAVE PROBLEM WITH THE HIGH-QUALITY",
          "TEXTURES YOU SHOULD CHOOSE THE LOW ONES!"},
         {"AUFLÖSUNG DER TEXTUREN.", "SOLLTEN SIE PROBLEME MIT DEN HOCHAUFLÖSENDEN TEXTUREN",
          "HABEN, WÄHLEN SIE BITTE DIE NIEDRIGE AUFLÖSUNG!"}},
        {6, 10, Only::Any,
         {"CHANGE THE ANTI ALIASING QUALITY", "THE HIGHER THE VALUE, THE BETTER THE EDGE SMOOTHING WILL BECOME,",
          "BUT THE THE PC BECOMES SLOWER. DEACTIVATE ON OLDER SYSTEMS!"},
         {"ANTI-ALIASING QUALITÄT EINSTELLEN.", "JE HÖHER DER WERT, DESTO BESSER WERDEN DIE KANTEN GEGLÄTTET,",
          "ABER DESTO LANGSAMER WIRD DER PC. AUF ÄLTEREN SYSTEMEN DEAKTIVIEREN!"}},

        {7, 1, Only::Any, backMain, zurueckMain},
        {7, 2, Only::Any, backSetup, zurueckSetup},
        {7, 3, Only::Any, {"TURN SOUNDEFFECTS ON / OFF"}, {"SOUNDEFFEKTE EIN- / AUSSCHALTEN"}},
        {7, 4, Only::Any, {"TURN BACKGROUND SOUNDS ON / OFF"}, {"HINTERGRUNDGERÄUSCHE EIN- / AUSSCHALTEN"}},
        {7, 5, Only::Any, {"SET VOLUME OF BACKGROUND SOUNDS"}, {"LAUTSTÄRKE DER HINTERGRUNDGERÄUSCHE EINSTELLEN"}},

        {8, 1, Only::Any, backMain, zurueckMain},
        {8, 2, Only::Any, backSetup, zurueckSetup},
        {8, 3, Only::Any, {"CHANGE LANGUAGE"}, {"SPRACHE ÄNDERN"}},
        {8, 4, Only::Any, {"ENABLE / DISABLE THIS HINT TEXTS"}, {"DIESE HILFETEXTE EIN- / AUSSCHALTEN"}},

        {49, 1, Only::Any, backMain, zurueckMain},
        {49, 2, Only::Any, {"START PLAYING ACTUAL SLOTMACHINE"}, {"SPIEL MIT AUSGEWÄHLTEM AUTOMATEN STARTEN"}},
        {49, 3, Only::Any, {"CHANGE SLOTMACHINE"}, {"AUTOMAT WECHSELN"}},
        {49, 17, Only::Any, {"CALCULATE CHANCE OF WINNING"}, {"BERECHNUNG DER GEWINNCHANCEN"}},
        {49, 18, Only::Any, {"FAST SIMULATION OF 1000 GAMES"}, {"SCHNELLE SIMULATION VON 1000 SPIELEN"}},
        {49, 19, Only::Any, {"START COMPETITION"}, {"TURNIER STARTEN"}},
        {49, 20, Only::Reel, {"HISCORE (MONEY / DATE)"}, {"HISCORE (GELD / DATUM)"}},
        {49, 20, Only::OtherMachine, {"HISCORE OF COMPETITION (POINTS / DATE)"}, {"HISCORE DES TURNIERS (PUNKTE / DATUM)"}},
    };
    // The information pages 10, 11 and 12 share their hints.
    for (uint8_t s : {10, 11, 12}) {
      t.push_back({s, 1, Only::Any, backMain, zurueckMain});
      t.push_back({s, 2, Only::Any, {"BACK TO INFO MENU"}, {"ZURÜCK ZUM MENÜ INFOS"}});
      t.push_back({s, 3, Only::Any, {"PREVIOUS PAGE"}, {"VORHERIGE SEITE"}});
      t.push_back({s, 4, Only::Any, {"NEXT PAGE"}, {"NÄCHSTE SEITE"}});
    }
    // Windows-1252 inside the program.
    for (HintEntry& e : t)
      for (auto* texts : {&e.english, &e.german})
        for (std::string& s : *texts) {
          // The conversion goes into a separate string, so a text that cannot be converted keeps
          // its UTF-8 bytes. Example: "Ü" is the two bytes C3 9C in the source and the single byte
          // DC afterwards. The "@" marker is ASCII and comes through unchanged.
          std::string cp;
          if (plat::TryUtf8ToCp1252(s, cp)) s = cp;
        }
    return t;
  }();
  return table;
}

// Takes the text by value, so the table keeps its "@" and the title is read from WindowCaption at
// each call. Only the first "@" is replaced; a text without one comes back as it was.
std::string WithTitle(std::string text) {
  const size_t at = text.find('@');
  if (at != std::string::npos) text.replace(at, 1, WindowCaption);
  return text;
}

}  // namespace

void TMenuText::ShowScreenBackground() {
  // Goes on when any one of three things holds: key 1 is pressed, the previous screen was 50 or
  // higher, or a line is hovered. Otherwise neither the picture nor the overlay is touched.
  if (!KeyPressed[1] && PreviousScreen < 50 && HoveredLine == 0) return;
  // A screen rebuilt in place, for example after a value was stepped, is not forced, so
  // StartTransition ignores a picture that is already current.
  const bool force = PreviousScreen != CurrentScreen;
  // A transition that is already running is left to finish; this call then starts nothing.
  if (TransitionState == 0) {
    if (CurrentScreen >= 50 && CurrentScreen <= 70)
      MainGame->ShowMachinePicture();
    else
      Effects->StartTransition(BackgroundOf(CurrentScreen), ScreenChangeEffect.PictureEffect,
                               ScreenChangeEffect.PictureTime, 0, force);
  }
  // The state is read again because the branch above may have started a transition. If it is still
  // 0, for example because the unforced picture was already current, the overlay effect can run
  // instead. With effect 4 nothing is loaded, so the name "X" does not matter there.
  if (TransitionState == 0 && ScreenChangeEffect.OverlayEffect != 0 && ClickedLineFont == 0)
    Effects->StartTransition("X", ScreenChangeEffect.OverlayEffect, ScreenChangeEffect.OverlayTime, 0, force);
}

// Only writes the slots a hint needs and empties none, so the hint lines must be cleared
// beforehand: a one-text hint following a three-text one would otherwise leave slots 1 and 2
// standing. The scan does not stop at a match; if several lines were hovered, the later table
// entry would overwrite the slots it shares.
void TMenuText::ShowHints() {
  // Texts exist for language 0 (English) and 1 (German) only. With a higher language no hint is
  // written, but the layout below still runs.
  if (Language <= 1) {
    for (const HintEntry& e : HintTable()) {
      if (e.screen != CurrentScreen || !Lines[e.line].Hovered) continue;
      if (e.only == Only::Reel && !Machine.IsReelMachine) continue;
      if (e.only == Only::OtherMachine && Machine.IsReelMachine) continue;
      const std::vector<std::string>& texts = Language == 0 ? e.english : e.german;
      const size_t first = 4 - texts.size();  // one text: line 3; two: 2 and 3; three: 1 to 3
      for (size_t i = 0; i < texts.size(); ++i) Hints.Text[first + i] = WithTitle(texts[i]);
    }
  }
  if (Menu) Menu->LayoutHintLines("1-2,2-2,3-2,");
}
