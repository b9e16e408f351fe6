; SPDX-License-Identifier: GPL-3.0-or-later
; Counts on PORTB of a 16F873A, with a table at the top of program
; memory and bytes at the start of the data EEPROM. Assembled with:
;   gpasm -p 16f873a -o vilkku_16f873a.hex vilkku_16f873a.asm
        radix   hex

STATUS  equ     0x03
PORTB   equ     0x06
TRISB   equ     0x86
RP0     equ     5

        __CONFIG 0x3F31            ; XT oscillator, watchdog, brown-out and low-voltage programming off, power-up timer on
        __IDLOCS 0x1234            ; one digit per ID word: 1, 2, 3, 4

        org     0x000
        goto    alku
        org     0x004
        retfie
alku    bsf     STATUS, RP0
        clrf    TRISB & 0x7F
        bcf     STATUS, RP0
silmukka
        incf    PORTB, f
        goto    silmukka

        org     0x0FFC             ; the last program words
        retlw   0x11
        retlw   0x22
        retlw   0x33
        retlw   0x44

        org     0x2100
        de      0x01, 0x02, "AB", 0xFF
        end
