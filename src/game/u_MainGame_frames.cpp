// The frames of the game phases: play (also in a competition), the likelihood calculation
// and the simulation of 1000 games, with their common beginning by picture transition, the
// texts they write into the menu lines, and the likelihood calculation itself.
#include <cmath>

#include "framework/kx_engine.h"
#include "framework/u_surface.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_play.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

using namespace play;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int SoundHiscore = 1;
constexpr uint32_t Opaque = 0xFFFFFFFFu;
// The top byte is the alpha of a D3DCOLOR, so 0x55 (85 of 255) darkens by about a third and 0xAA
// (170 of 255) by about two thirds.
constexpr uint32_t DarkWindow = 0x55000000u;
constexpr uint32_t TopBand = 0xAA000000u;

// Null while there is no engine; BeginSprites and EndSprites then both do nothing, so their pairs
// stay balanced.
TKXSpriteEngine* Sprites() { return Engine ? Engine->SpriteEngine : nullptr; }

void BeginSprites() {
  if (TKXSpriteEngine* s = Sprites()) s->BeginDraw();
}

void EndSprites() {
  if (TKXSpriteEngine* s = Sprites()) s->EndDraw();
}

// The flat picture stands in for the wall and is left out when the machine brings a wall mesh of
// its own.
void DrawBackground() {
  if (!Machine.HasWallMesh) DrawFullScreen(ShownPicture, Opaque);
}

void DrawCursor(D3DCOLOR Colour) {
  if (Cursor) Cursor->Draw(Mouse.HotSpotX, Mouse.HotSpotY, ScaleX, Colour);
}

void DrawLines() {
  if (Menu) Menu->DrawLines();
}

void DrawHints() {
  if (HintsOn && Menu) Menu->DrawHintLines();
}

void LineHover() {
  if (Menu) Menu->UpdateLineHover();
}

void LineClick() {
  if (Menu) Menu->HandleLineClick();
}

// The lines of a result screen: drawn, hovered and clickable.
void ActiveLines() {
  DrawLines();
  LineHover();
  LineClick();
}

// The second pass of the lines while the machine has no credit, and the hints.
void EmptyMachineLinesAndHints() {
  // Both credit values must be zero: with a target above zero, credit is still on its way and the
  // machine does not count as empty.
  if (Machine.Credit == 0 && Machine.CreditTarget == 0 && Machine.GameState == 10) DrawLines();
  DrawHints();
}

void DrawFps() {
  if (ShowFps && Menu) Menu->DrawFps();
}

// Runs at the end of the phase frames, so that one latched click acts in a single frame and is not
// seen again in the next.
void ClearClickLatches() { Mouse.LeftClicked = Mouse.RightClicked = 0; }

void UpdatePickRay() {
  if (Engine) Engine->UpdatePickRay(plat::POINT{Mouse.X, Mouse.Y});
}

// n must not be negative, because the cast would turn it into a huge length.
std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string Num(int64_t v) { return plat::IntToStr(v); }

bool English() { return Language == 0; }

// The common beginning of the three frames. False when a transition takes the frame:
// then nothing else runs in it.
bool BeginGameFrame(TMainGame& game) {
  if (Engine) Engine->SetLighting(true);
  BeginSprites();
  if (TransitionState == 4) {
    // The machine's picture fades away over the machine; no input, no game step.
    DrawBackground();
    DrawHints();
    // The machine is drawn between two sprite batches. The first one must be closed before
    // DrawMachine, and the second puts the fading picture and the cursor on top of the machine.
    EndSprites();
    game.DrawMachine();
    BeginSprites();
    if (Effects) Effects->DrawTransition(255, 1, 1);
    DrawCursor(CursorColour);
    EndSprites();
    LineHover();
    return false;
  }
  if (TransitionState != 0) {
    if (Effects) Effects->DrawTransition(0, 1, 1);
    // This branch was entered with a running transition, so a zero here means that DrawTransition
    // has just finished it. A waiting overlay effect is started at this moment, and the shown
    // picture is drawn in full for the rest of the frame.
    if (TransitionState == 0) {
      if (ScreenChangeEffect.OverlayEffect != 0 && Effects)
        Effects->StartTransition("X", ScreenChangeEffect.OverlayEffect, ScreenChangeEffect.OverlayTime, 0, false);
      DrawFullScreen(ShownPicture, Opaque);
    }
    DrawCursor(Mouse.CursorColour);
    EndSprites();
    return false;
  }
  DrawBackground();
  EndSprites();
  return true;
}

void GameStep(TMainGame& game) {
  if (Machine.IsReelMachine) game.UpdateReelMachine();
  else game.UpdateSpecialGameMachine();
}

// The competition's lines of the play frame.
void CompetitionLines() {
  TMachineState& m = Machine;
  const bool en = English();
  // While the start text is up, the menu lines belong to it. Returning here keeps the game number
  // and points from overwriting it.
  if (StartTextShown) {
    DrawLines();
    return;
  }
  // The last game is over when the machine rests in state 10 and the credit no longer pays for
  // another game.
  const bool lastGameOver = m.GameState == 10 && m.CostPerGame > m.Credit;
  if (CompetitionRunning) {
    Lines[1].Text = (en ? " GAME NO: " : " SPIEL NR: ") + Num(CompetitionGame) + Spaces(24);
    Lines[2].Text = (en ? " POINTS: " : " PUNKTE: ") + Num(CompetitionPoints) + Spaces(24);
    DrawLines();
    // Closes the competition and records the credit left over. CompetitionRunning is now 0, so
    // later frames in this state skip the running branch and reach the result lines below.
    if (lastGameOver) {
      m.GameOver = 1;
      CompetitionRunning = 0;
      CompetitionCredit = m.Credit;
    }
    return;
  }
  if (lastGameOver) {
    Lines[1].Text = (en ? " POINTS: " : " PUNKTE: ") + Num(CompetitionPoints) + Spaces(24);
    Lines[2].Text = (en ? " HISCORE POINTS: " : " REKORD-PUNKTE: ") + Num(HiscorePoints) + Spaces(24);
    // Equal points are no new hiscore: 500 against a stored 500 takes the else branch. This block
    // runs again in each frame of the result screen, and the flag, set after the first pass, keeps
    // the sound from starting again.
    if (CompetitionPoints > HiscorePoints) {
      if (!NewCompetitionHiscore) PlaySlot(SoundHiscore);
      NewCompetitionHiscore = 1;
      Lines[3].Text = en ? " CONGRATULATIONS! NEW HISCORE!!                      "
                         : " GRATULATION! NEUER REKORD!!                      ";
    } else {
      NewCompetitionHiscore = 0;
      Lines[3].Text = en ? " NO NEW HISCORE...                                    "
                         : " KEIN NEUER REKORD...                              ";
    }
    ActiveLines();
    return;
  }
  // Reached when the competition has been ended but the credit or the game state does not yet mark
  // the last game as over.
  Lines[1].Text = en ? " GAME NO: " + Num(CompetitionGame) + " (LAST GAME).....       "
                     : " SPIEL NR: " + Num(CompetitionGame) + " (LETZES SPIEL).....   ";
  DrawLines();
}

bool AnyPlayHover() {
  const TMachineState& m = Machine;
  for (int e = 0; e <= 7; ++e)
    if (m.HoverFlags[e]) return true;
  if (m.CoinSlotHovered || m.CashOutHovered || m.PlayCoinHovered || m.LeverHovered) return true;
  // Flags 8 to 18 are written by DrawNudgeControls (8 ends the nudging, 9 to 13 nudge up, 14 to 18
  // nudge down), so they count only on a machine that has nudges.
  if (Nudge.MaxNudges > 0)
    for (int e = 8; e <= 18; ++e)
      if (m.HoverFlags[e]) return true;
  return false;
}

}  // namespace

// "-" for a loss, whole units, ".", two cent digits: -1205 cents read -12.05.
std::string play::SimulationMoneyText(int64_t Cents) {
  // The sign is split off first because integer division would lose it for small losses: -5 cents
  // give a = 5 and c = 5, which reads -0.05.
  const int64_t a = Cents < 0 ? -Cents : Cents;
  const int64_t c = a % 100;
  return (Cents < 0 ? "-" : "") + Num(a / 100) + "." + (c < 10 ? "0" : "") + Num(c);
}

void TMainGame::FramePlay() {
  if (!BeginGameFrame(*this)) return;
  TMachineState& m = Machine;
  // The previous frame's poll, before HandleGameKeys polls anew.
  MouseWasDown = ButtonHeld(0) || ButtonHeld(1) ? 1 : 0;
  // Kept so that SelectBet can tell a new press of Enter from a key that is still held.
  EnterWasDown = KeyHeld(KeyEnter) ? 1 : 0;
  // DrawCoinSlotLamp inserts no coin while this is set, so a held F key gives one coin and not one
  // per frame.
  FKeyWasDown = 0;
  for (int k = KeyF1; k <= KeyF5; ++k)
    if (KeyHeld(k)) FKeyWasDown = 1;

  HandleGameKeys();
  // HandleGameKeys may just have left for the menu. Checking the phase after it keeps the game
  // step from advancing a machine that ESC has just reset.
  if (ProgramPhase != PhaseMenu && !StartTextShown) GameStep(*this);
  DrawMachine();
  UpdatePickRay();

  if (CompetitionMode && ProgramPhase != PhaseMenu) {
    BeginSprites();
    CompetitionLines();
    EndSprites();
  }

  BeginSprites();
  if (m.HasDigitDisplay) {
    if (m.Credit < m.BetPerGame && m.GameState < 6) {
      if (Lines[1].TextLength == 0) ShowHelpPanel();
      DrawFullScreen(MachineTextures.Back, DarkWindow);
    } else if (TKXSpriteEngine* s = Sprites()) {
      s->DrawScaled(0, 0, static_cast<float>(Engine->Width), 35 * FontScaleY, MachineTextures.Back, false, TopBand);
    }
  }
  if (m.IsReelMachine) {
    DrawLines();
    // The second half of the condition matters for a machine whose game costs 0: a credit of 0 is
    // not below that cost, yet the lines must still appear.
    LineHover();
  } else if (m.GameState == 10 && (m.Credit < m.CostPerGame || (m.Credit == 0 && m.CreditTarget == 0))) {
    DrawLines();
  }
  DrawHints();
  DrawCursor(AnyPlayHover() ? CursorHoverColour : CursorColour);
  EndSprites();
  DrawFps();
  ClearClickLatches();
}

void TMainGame::FrameLikelihood() {
  if (!BeginGameFrame(*this)) return;
  if (CurrentScreen == 51) {
    LikelihoodSetupClicks();
  } else {
    // A hundred samples per frame spread the long calculation over many frames, so drawing and
    // keys go on meanwhile. Once ten rounds are complete, LikelihoodSample returns at once and the
    // loop costs next to nothing.
    for (int i = 0; i < 100; ++i) LikelihoodSample();
  }
  HandleGameKeys();
  DrawMachine();
  UpdatePickRay();
  ActiveLines();

  BeginSprites();
  EmptyMachineLinesAndHints();
  uint8_t* h = Machine.HoverFlags;
  if (h[25] || h[27]) h[26] = 0;  // an outer disc wins over the middle one
  DrawCursor(h[25] || h[26] || h[27] || h[28] ? CursorHoverColour : CursorColour);
  EndSprites();
  DrawFps();
  ClearClickLatches();
}

void TMainGame::FrameSimulation() {
  if (!BeginGameFrame(*this)) return;
  // After game 1000 the machine stands still, but drawing, result lines and keys go on until the
  // player leaves.
  if (SimulationGames < 1000) GameStep(*this);
  DrawMachine();
  UpdatePickRay();
  if (ProgramPhase != PhaseMenu) {
    const bool en = English();
    Lines[3].Text = (en ? "GAME NO: " : "SPIEL NR: ") + Num(SimulationGames) + Spaces(5);
    Lines[4].Text = (en ? "WON MONEY: " : "GEWONNENES GELD: ") + SimulationMoneyText(SimulationWon) + Spaces(13);
    ActiveLines();
  }
  BeginSprites();
  EmptyMachineLinesAndHints();
  DrawCursor(CursorColour);
  EndSprites();
  DrawFps();
  ClearClickLatches();
  // Polled last, unlike in FramePlay, so the lines of this frame are written before ESC builds the
  // menu screen. The phase check below then catches the change in the same frame.
  HandleGameKeys();
  if (ProgramPhase == PhaseMenu) {
    // The simulation's use of forced lines does not carry over into play.
    StopMachineSounds();
    // HandleGameKeys leaves this reload out in the simulation phase, so it has to happen here.
    LoadForcedResultFile();
  }
}

void TMainGame::LikelihoodSetupClicks() {
  TMachineState& m = Machine;
  bool changed = false;
  for (int i = 0; i < 5; ++i) {
    if (!m.HoverFlags[25 + i]) continue;
    // Disc 1 takes symbol count and step angle from reel 1; the other four discs share those of
    // reel 0.
    const int src = i == 1 ? 1 : 0;
    const int count = m.ReelSymbolCount[src];
    if (count == 0) continue;  // a disc without symbols has no position to step to
    // A stored position beyond the disc is pulled to its last symbol before stepping: 12 on a disc
    // of 10 becomes 9.
    int pos = m.StopPos[i] < count ? m.StopPos[i] : count - 1;
    // Stores position and angle together so that the drawn disc agrees with the evaluated one. The
    // angle goes from degrees to radians: position 3 with a step of 30 degrees gives 90 degrees,
    // about 1.57.
    auto place = [&] {
      m.StopPos[i] = static_cast<uint8_t>(pos);
      m.ReelAngle[i] = static_cast<float>(pos) * m.ReelStepAngle[src] * kPi / 180;
      changed = true;
    };
    if (Mouse.LeftClicked) {
      // Left steps back and right steps forward, both wrapping: on a disc of 12, left turns 0 into
      // 11 and right turns 11 into 0. With both buttons latched in one frame, the steps cancel
      // out.
      pos = pos == 0 ? count - 1 : pos - 1;
      place();
    }
    if (Mouse.RightClicked) {
      pos = pos >= count - 1 ? 0 : pos + 1;
      place();
    }
  }
  // Evaluated once after the loop, when the discs hold their final positions.
  if (changed) EvaluateSpin(false);
}

void TMainGame::LikelihoodSample() {
  TLikelihoodState& l = Likelihood;
  // Ten rounds are the end; the check also keeps Round within the counters when FrameLikelihood
  // goes on calling.
  if (l.Round >= 10) return;
  TMachineState& m = Machine;
  // The sample borrows the machine's own stop positions and puts them back at the end. ReelAngle
  // is not touched, so the setup chosen by the player stays as it was.
  const uint8_t kept[3] = {m.StopPos[0], m.StopPos[1], m.StopPos[2]};
  for (int i = 0; i < 3; ++i) m.StopPos[i] = static_cast<uint8_t>(plat::Random(m.ReelSymbolCount[i]));
  // Counted before the comparison, so the hit itself is included: a hit on the first spin reads
  // 1:1.
  l.SpinsPerRound[l.Round] += 1;
  EvaluateSpin(false);
  if (l.SampleCode == l.TargetCode) {
    l.Round += 1;
    const int r = l.Round;
    std::string& t = Lines[r + 2].Text;
    // The last 13 characters are the blank tail, which is replaced by the result and a new tail of
    // the same length. A text of 20 characters keeps its first 7; one of 13 or fewer loses
    // everything.
    t = t.substr(0, t.size() > 13 ? t.size() - 13 : 0) + "1:" + Num(l.SpinsPerRound[r - 1]) + Spaces(13);
    int64_t sum = 0;
    for (int k = 0; k < r; ++k) sum += l.SpinsPerRound[k];
    // The mean spins per hit over the finished rounds, cut to a whole number: rounds of 100 and
    // 151 spins give 251 / 2, shown as 1:125.
    Lines[13].Text = (English() ? "RESULT ALL IN ONE: " : "ERGEBNIS GESAMT: ") + std::string("1:") + Num(sum / r) +
                     Spaces(14);
    if (r == 10) Lines[2].Text = English() ? "CALCULATIONS FINISHED      " : "BERECHNUNGEN BEENDET      ";
  }
  for (int i = 0; i < 3; ++i) m.StopPos[i] = kept[i];
}
